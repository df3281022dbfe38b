// Message boxes and the shell's opener on Windows (see host.h).
#include "views/win32/host.h"

#include <shellapi.h>

#include "foundation/native_path.h"
#include "model/initial_texts.h"
#include "model/window_helpers.h"
#include "model/window_layout.h"
#include "views/win32/message_box.h"
#include "views/win32/win32_text.h"
#include "views/win32/window_relay.h"

namespace lansong::win32 {

void Win32Host::showMessage(const Text& message, const Text& title) {
    std::wstring text = wideText(message);
    std::wstring caption = wideText(title);
    if (relay_ == nullptr || relay_->onWindowThread()) {
        messageBox(window_, text, caption, MB_OK);
        return;
    }
    relay_->runOnWindowThread(
        [window = window_, text, caption] { messageBox(window, text, caption, MB_OK); });
}

WallAnswer Win32Host::askAtWall(const Text& message, const Text& title) {
    const int answer = messageBox(
        window_, wideText(message), wideText(title),
        MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1,
        {wideText(openInBrowserCaption()), wideText(goOnCaption()), wideText(stopCaption())});
    if (answer == IDYES) return WallAnswer::openInBrowser;
    if (answer == IDNO) return WallAnswer::goOn;
    return WallAnswer::stop;
}

void ShellOpener::openAddress(const Text& address) {
    open(wideText(address), address);
}

void ShellOpener::shellOpen(const Text& path) {
    // An empty path opens nothing and shows no message.
    if (path.empty()) return;
    const std::string native = nativePath(path);
    open(wideOfUtf8(native), textOfUtf8(native));
}

void ShellOpener::open(const std::wstring& target, const Text& shown) {
    // ShellExecute answers a number above 32 when the system took the target.
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return;
    lansong::showMessage(host_, cannotOpenMessage(shown));
}

}  // namespace lansong::win32
