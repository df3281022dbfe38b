// The window's host and opener on Windows: message boxes over the main window, and the shell
// opening addresses, files and folders.
#pragma once

#include <windows.h>

#include "model/host.h"
#include "model/opener.h"

namespace lansong::win32 {

class WindowRelay;

class Win32Host : public Host {
public:
    // Before a window exists, boxes have no owner and are shown from the calling thread.
    void setWindow(HWND window, WindowRelay* relay) {
        window_ = window;
        relay_ = relay;
    }
    // On the window thread the box is shown at once; a worker's is shown later, on that thread.
    void showMessage(const Text& message, const Text& title) override;
    // 在浏览器中打开, 继续 and 停止, on the window thread.
    WallAnswer askAtWall(const Text& message, const Text& title) override;

private:
    HWND window_ = nullptr;
    WindowRelay* relay_ = nullptr;
};

class ShellOpener : public Opener {
public:
    explicit ShellOpener(Host& host) : host_(host) {}
    void openAddress(const Text& address) override;
    void shellOpen(const Text& path) override;

private:
    void open(const std::wstring& target, const Text& shown);
    Host& host_;
};

}  // namespace lansong::win32
