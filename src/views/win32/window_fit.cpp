// The placement rule on the monitors Windows has (see window_fit.h).
#include "views/win32/window_fit.h"

#include <cmath>

#include "views/win32/dpi.h"

namespace lansong::win32 {
namespace {

// Windows 8.1's per-monitor DPI, looked up at run time: Windows 7 has none, and then every
// monitor has the system's.
UINT dpiOfMonitor(HMONITOR monitor) {
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto forMonitor = [] {
        HMODULE shcore = ::LoadLibraryW(L"shcore.dll");
        return shcore == nullptr
                   ? nullptr
                   : reinterpret_cast<GetDpiForMonitorFunction>(
                         reinterpret_cast<void*>(::GetProcAddress(shcore, "GetDpiForMonitor")));
    }();
    UINT x = 0;
    UINT y = 0;
    if (forMonitor != nullptr && SUCCEEDED(forMonitor(monitor, 0, &x, &y)) && y != 0) return y;
    return dpiOf(nullptr);
}

FrameMargins frameAt(UINT dpi, DWORD style, DWORD extendedStyle) {
    const RECT outer = outerRectOfPixels(0, 0, style, extendedStyle, dpi);
    return {-outer.left, -outer.top, outer.right, outer.bottom};
}

MonitorArea areaOf(HMONITOR monitor, UINT dpi, DWORD style, DWORD extendedStyle) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(monitor, &info);
    const RECT& work = info.rcWork;
    return {{work.left, work.top, work.right - work.left, work.bottom - work.top},
            static_cast<double>(dpi) / kBaseDpi,
            frameAt(dpi, style, extendedStyle)};
}

struct Search {
    DWORD style;
    DWORD extendedStyle;
    std::vector<MonitorArea> monitors;
};

}  // namespace

std::vector<MonitorArea> desktopMonitors(DWORD style, DWORD extendedStyle) {
    Search search{style, extendedStyle, {}};
    ::EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            MONITORINFO info{};
            info.cbSize = sizeof info;
            ::GetMonitorInfoW(monitor, &info);
            const MonitorArea area =
                areaOf(monitor, dpiOfMonitor(monitor), s->style, s->extendedStyle);
            if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
                s->monitors.insert(s->monitors.begin(), area);
            } else {
                s->monitors.push_back(area);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.monitors;
}

UINT layoutDpiOf(const WindowPlacement& placement) {
    return static_cast<UINT>(std::lround(placement.scale * kBaseDpi));
}

UINT fittingDpi(const ScreenRect& work, UINT dpi, DWORD style, DWORD extendedStyle) {
    const double scale =
        fittingScale(work, frameAt(dpi, style, extendedStyle), static_cast<double>(dpi) / kBaseDpi);
    return static_cast<UINT>(std::lround(scale * kBaseDpi));
}

WindowPlacement placementAfterDpiChange(const RECT& suggested, UINT dpi, DWORD style,
                                        DWORD extendedStyle) {
    HMONITOR monitor = ::MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST);
    return placeWindow({areaOf(monitor, dpi, style, extendedStyle)},
                       ScreenPoint{suggested.left, suggested.top});
}

}  // namespace lansong::win32
