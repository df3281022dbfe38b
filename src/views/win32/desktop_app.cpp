// lansong.exe from start to exit: the Win32 part of the start-up (see desktop_app.h); what both
// windows share is model/desktop_wiring.
#include "views/win32/desktop_app.h"

#include <commctrl.h>
#include <objbase.h>
#include <objidl.h>
#include <propidl.h>
// After the COM headers, which the lean Windows header leaves out.
#include <gdiplus.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "jobs/line_io.h"
#include "model/desktop_settings.h"
#include "model/desktop_wiring.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/window_helpers.h"
#include "model/window_layout.h"
#include "views/win32/host.h"
#include "views/win32/layout_report.h"
#include "views/win32/main_window.h"
#include "views/win32/message_box.h"
#include "views/win32/resources.h"
#include "views/win32/single_instance.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

// The window is drawn after the first turns of the message loop; then it is grabbed.
constexpr UINT kScreenshotDelayMs = 800;
constexpr UINT_PTR kScreenshotTimer = 99;

std::string_view resourceBytes(HINSTANCE instance, int id) {
    HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RCDATA
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(instance, found);
    if (loaded == nullptr) return {};
    return {static_cast<const char*>(::LockResource(loaded)),
            static_cast<std::size_t>(::SizeofResource(instance, found))};
}

class GdiplusSession {
public:
    GdiplusSession() {
        const Gdiplus::GdiplusStartupInput input;
        ok_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession() {
        if (ok_) Gdiplus::GdiplusShutdown(token_);
    }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// The service picture, a PNG among the resources, as a bitmap for a picture control.
HBITMAP servicePicture(HINSTANCE instance) {
    const std::string_view png = resourceBytes(instance, LANSONG_SERVICE_PICTURE);
    if (png.empty()) return nullptr;
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()),
                                          static_cast<UINT>(png.size()));
    if (stream == nullptr) return nullptr;
    HBITMAP bitmap = nullptr;
    {
        Gdiplus::Bitmap picture(stream);
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            picture.GetHBITMAP(Gdiplus::Color(255, 255, 255), &bitmap);
        }
    }
    stream->Release();
    return bitmap;
}

// Saves the window's inside, as the screen shows it, to a PNG file; or with `wholeScreen` the
// monitor it is on, the part its taskbar takes (outside the work area) drawn dark.
bool saveWindowPicture(HWND window, const std::wstring& path, bool wholeScreen = false) {
    // Every control drawn anew, and the drawing done, before the pixels are read.
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    ::GdiFlush();
    RECT area{};
    ::GetClientRect(window, &area);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    if (wholeScreen) area = monitor.rcMonitor;
    HWND from = wholeScreen ? nullptr : window;
    HDC source = ::GetDC(from);
    HDC copy = ::CreateCompatibleDC(source);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HBITMAP bitmap = ::CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = ::SelectObject(copy, bitmap);
    ::BitBlt(copy, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
    if (wholeScreen) {
        HBRUSH taskbar = ::CreateSolidBrush(RGB(0x20, 0x2a, 0x36));
        const RECT& work = monitor.rcWork;
        const RECT parts[] = {{0, 0, width, work.top - area.top},
                              {0, work.bottom - area.top, width, height},
                              {0, 0, work.left - area.left, height},
                              {work.right - area.left, 0, width, height}};
        for (const RECT& part : parts) {
            if (part.right > part.left && part.bottom > part.top) ::FillRect(copy, &part, taskbar);
        }
        ::DeleteObject(taskbar);
    }
    ::SelectObject(copy, old);
    ::DeleteDC(copy);
    ::ReleaseDC(from, source);
    // The PNG encoder's class identifier.
    const CLSID png = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    bool saved = false;
    {
        Gdiplus::Bitmap picture(bitmap, nullptr);
        saved = picture.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    ::DeleteObject(bitmap);
    return saved;
}

// `--screenshot FILE`, `--screenshot-screen FILE` and `--layout FILE`: the window is drawn
// once, saved as a picture (of itself, or of the whole screen it opened on) and described as
// laid out (see layout_report.h), and the program ends.
struct Shot {
    std::wstring picture;
    std::wstring screen;
    std::wstring layout;
    bool wanted() const { return !picture.empty() || !screen.empty() || !layout.empty(); }
};

Shot shotWanted() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    Shot shot;
    for (int i = 1; i + 1 < count; ++i) {
        if (std::wstring(arguments[i]) == L"--screenshot") shot.picture = arguments[i + 1];
        if (std::wstring(arguments[i]) == L"--layout") shot.layout = arguments[i + 1];
        if (std::wstring(arguments[i]) == L"--screenshot-screen") shot.screen = arguments[i + 1];
    }
    ::LocalFree(arguments);
    return shot;
}

bool saveText(const std::wstring& path, const std::string& text) {
    FILE* file = ::_wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

bool takeShot(const MainWindow& window, const Shot& shot) {
    bool ok = true;
    if (!shot.layout.empty()) {
        ok = saveText(shot.layout, formatLayoutReport(window.layoutReport())) && ok;
    }
    if (!shot.picture.empty()) ok = saveWindowPicture(window.handle(), shot.picture) && ok;
    if (!shot.screen.empty()) ok = saveWindowPicture(window.handle(), shot.screen, true) && ok;
    return ok;
}

// Standard output as the program was given it, else the console of the one that started it.
void writeOut(const std::string& utf8) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    }
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode)) {
        // A console shows wide characters whatever its code page.
        const std::wstring wide = wideOfUtf8(utf8);
        ::WriteConsoleW(out, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        ::WriteFile(out, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }
}

// What needs no window: --print-settings prints and ends; an option the program does not know
// is refused, in a message box (a window program has no console of its own to say it on).
std::optional<int> answerWithoutWindow() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> words;
    for (int i = 1; i < count; ++i) words.emplace_back(arguments[i]);
    ::LocalFree(arguments);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if ((words[i] == L"--screenshot" || words[i] == L"--screenshot-screen" ||
             words[i] == L"--layout") &&
            i + 1 < words.size()) {
            ++i;
        } else if (words[i] == L"--print-settings") {
            writeOut(startupSettingsText());
            return 0;
        } else {
            const std::wstring message =
                wideOfUtf8("未知的选项“") + words[i] +
                wideOfUtf8(
                    "”。可用的选项：--screenshot 文件、--screenshot-screen 文件、--layout 文件、"
                    "--print-settings。");
            messageBox(nullptr, message, wideText(secondStartTitle()), MB_OK | MB_ICONWARNING);
            return 2;
        }
    }
    return std::nullopt;
}

int runLoop(HWND window) {
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and the arrow keys move between the controls, as in a dialog.
        if (::IsWindow(window) && ::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace

Bytes helpPageBytes(HINSTANCE instance) {
    const std::string_view page = resourceBytes(instance, LANSONG_HELP_PAGE);
    return Bytes(page.begin(), page.end());
}

int runDesktop(HINSTANCE instance, int show) {
    if (const std::optional<int> status = answerWithoutWindow()) return *status;
    const Shot shot = shotWanted();
    const bool shooting = shot.wanted();

    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LINK_CLASS};
    ::InitCommonControlsEx(&controls);
    // The folder chooser wants COM in a single-threaded apartment.
    const bool com = SUCCEEDED(::OleInitialize(nullptr));
    const GdiplusSession gdiplus;

    Win32Host host;
    SingleInstance instanceGuard(instanceName(wideOfUtf8(settings::applicationTitle)));
    if (!shooting && !claimOrGiveWay(instanceGuard, host)) return 0;

    ShellOpener opener(host);
    MainWindow* window = nullptr;
    DesktopWiring desktop(host, opener, helpPageBytes(instance), [&window] {
        if (window != nullptr && window->handle() != nullptr) ::DestroyWindow(window->handle());
    });
    WindowJobs& jobs = desktop.jobs();
    MainWindow mainWindow(desktop.model(), desktop.actions(),
                          JobHandlers{[&jobs] { jobs.start(); },
                                      [&jobs](const Text& folder) { jobs.continueJob(folder); }});
    window = &mainWindow;
    HICON icon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(LANSONG_ICON),
                                                 IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    HBITMAP picture = servicePicture(instance);
    // A screenshot shows a first start: centred.
    if (!mainWindow.create(instance, icon, picture,
                           shooting ? std::nullopt : loadDesktopSettings().windowPosition)) {
        return 1;
    }
    if (!shooting) mainWindow.rememberPlaceWhenClosed();
    host.setWindow(mainWindow.handle(), &mainWindow.relay());
    desktop.windowMade([&mainWindow](std::function<void()> call) {
        mainWindow.relay().runOnWindowThread(std::move(call));
    });

    desktop.beforeShow(shooting);
    if (!shooting) {
        HICON trayIcon = static_cast<HICON>(::LoadImageW(
            instance, MAKEINTRESOURCEW(LANSONG_ICON), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
            ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        mainWindow.installTrayIcon(trayIcon != nullptr ? trayIcon : icon);
    }
    mainWindow.show(shooting ? SW_SHOWNORMAL : show);
    if (!shooting) {
        mainWindow.setLineTaker(desktop.offerUnfinishedJob([&mainWindow](const Text& question) {
            return messageBox(mainWindow.handle(), wideText(question),
                              wideText(defaultMessageTitle()), MB_YESNO | MB_ICONQUESTION) == IDYES;
        }));
    }

    int status = 0;
    if (shooting) {
        static const MainWindow* shotWindow = nullptr;
        static const Shot* shotWanted = nullptr;
        static int* shotStatus = nullptr;
        shotWindow = &mainWindow;
        shotWanted = &shot;
        shotStatus = &status;
        ::SetTimer(nullptr, kScreenshotTimer, kScreenshotDelayMs,
                   [](HWND, UINT, UINT_PTR timer, DWORD) {
                       ::KillTimer(nullptr, timer);
                       if (!takeShot(*shotWindow, *shotWanted)) *shotStatus = 1;
                       ::DestroyWindow(shotWindow->handle());
                   });
    }
    const int loopStatus = runLoop(mainWindow.handle());
    if (status == 0) status = loopStatus;
    if (picture != nullptr) ::DeleteObject(picture);
    status = desktop.closeDown(status, [](const Text& unwritten) {
        // No owner: the main window is gone.
        messageBox(nullptr, wideText(unwritten), wideText(defaultMessageTitle()),
                   MB_OK | MB_ICONWARNING);
    });
    if (com) ::OleUninitialize();
    return status;
}

}  // namespace lansong::win32
