// The window's DPI and the layout table's places at it (see dpi.h).
#include "views/win32/dpi.h"

namespace lansong::win32 {
namespace {

// Looked up at run time: Windows 7 and 8 have neither, and a static import would stop the
// program from starting there.
template <typename Function>
Function user32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

UINT dpiOf(HWND window) {
    static const auto forWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (forWindow != nullptr && window != nullptr) {
        const UINT dpi = forWindow(window);
        // 0 is the call's answer for an invalid window; the screen's value then stands in.
        if (dpi != 0) return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

RECT scaledPlace(int x, int y, int width, int height, UINT dpi) {
    // Edges are scaled, not widths: at 120 DPI a control at 10, 10 wide, gets the edges 13 and 25.
    // A scaled width of 13 would end it at 26, over a neighbour that starts at 20 and so at 25.
    return {scaled(x, dpi), scaled(y, dpi), scaled(x + width, dpi), scaled(y + height, dpi)};
}

RECT outerRect(int width, int height, DWORD style, DWORD extendedStyle, UINT dpi) {
    return outerRectOfPixels(scaled(width, dpi), scaled(height, dpi), style, extendedStyle, dpi);
}

RECT outerRectOfPixels(int width, int height, DWORD style, DWORD extendedStyle, UINT dpi) {
    static const auto adjustForDpi =
        user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT outer = {0, 0, width, height};
    if (adjustForDpi != nullptr) {
        adjustForDpi(&outer, style, FALSE, extendedStyle, dpi);
    } else {
        ::AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
    }
    return outer;
}

}  // namespace lansong::win32
