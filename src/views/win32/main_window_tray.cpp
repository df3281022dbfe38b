// The window's tray icon: added (again when the shell restarts), its balloon at a job's end, and
// its clicks (the window shown or hidden, the menu, the job folder from the balloon).
#include "views/win32/main_window.h"

#include <shellapi.h>

#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

constexpr UINT kTrayId = 1;

// The window's one icon, named for the shell.
NOTIFYICONDATAW trayIconOf(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayId;
    return data;
}

}  // namespace

bool MainWindow::installTrayIcon(HICON icon) {
    trayIcon_ = icon;
    NOTIFYICONDATAW data = trayIconOf(window_);
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = icon;
    lstrcpynW(data.szTip, wideText(trayTip()).c_str(), ARRAYSIZE(data.szTip));
    return ::Shell_NotifyIconW(NIM_ADD, &data) != 0;
}

// The tray icon's balloon; a click on it opens the job folder.
void MainWindow::showNotice(const JobEndNotice& notice) {
    lastNotice_ = notice;
    if (trayIcon_ == nullptr) return;
    NOTIFYICONDATAW data = trayIconOf(window_);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    lstrcpynW(data.szInfoTitle, wideText(notice.title).c_str(), ARRAYSIZE(data.szInfoTitle));
    lstrcpynW(data.szInfo, wideText(notice.message).c_str(), ARRAYSIZE(data.szInfo));
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

void MainWindow::removeTrayIcon() {
    NOTIFYICONDATAW data = trayIconOf(window_);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
}

void MainWindow::onTray(LPARAM event) {
    switch (LOWORD(event)) {
        case NIN_BALLOONUSERCLICK:
            if (lastNotice_ && !lastNotice_->folder.empty()) {
                actions_.opener().shellOpen(lastNotice_->folder);
            }
            break;
        case WM_LBUTTONDBLCLK:
            if (::IsWindowVisible(window_)) {
                ::ShowWindow(window_, SW_HIDE);
            } else {
                ::ShowWindow(window_, SW_SHOW);
                ::SetForegroundWindow(window_);
            }
            break;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU: {
            // The window comes to the front first, so the menu closes when the user clicks
            // elsewhere; the empty message after it makes the shell let go of the menu.
            POINT at{};
            ::GetCursorPos(&at);
            ::SetForegroundWindow(window_);
            enableFailureEntries();
            ::TrackPopupMenu(menu_, TPM_RIGHTALIGN | TPM_RIGHTBUTTON, at.x - kTrayMenuOffset,
                             at.y - kTrayMenuOffset, 0, window_, nullptr);
            ::PostMessageW(window_, WM_NULL, 0, 0);
            break;
        }
        default:
            break;
    }
}

}  // namespace lansong::win32
