// The terminal on Windows: the console's width; a resize is seen at the next drawing (see
// terminal.h).
#include <io.h>
#include <windows.h>

#include "app/cli/terminal.h"

namespace lansong::cli {

int terminalColumns(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(handle, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

// A console tells of a new size only through its input events, which the program does not
// read; the bar takes the width anew at each drawing, so it follows at the next change.
ResizeWatch::ResizeWatch(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

ResizeWatch::~ResizeWatch() = default;

}  // namespace lansong::cli
