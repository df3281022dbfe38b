// lansong-native-host: the browser extension's way to the window (native messaging).
#include <string>
#include <vector>

#include "app/native_host/native_host.h"
#include "app/native_host/window_channel.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
    // The frames are bytes: no line end may be translated on the way.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lansong::runNativeHost(arguments, stdin, stdout, stderr, lansong::handToWindow);
}
