// The window's dots per inch and the places of the layout table at them. The table is drawn at
// 96 DPI; a window at another DPI scales each control's edges, so controls that touch at 96 DPI
// still touch and never overlap when scaled.
#pragma once

#include <windows.h>

namespace lansong::win32 {

inline constexpr UINT kBaseDpi = 96;

#ifndef WM_DPICHANGED
inline constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// The window's DPI: its monitor's on Windows 10 (1607) and later, the system's before.
UINT dpiOf(HWND window);

inline int scaled(int value, UINT dpi) {
    return ::MulDiv(value, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

// A place of the table, at `dpi`.
RECT scaledPlace(int x, int y, int width, int height, UINT dpi);

// The outer rectangle of a window whose inside is `width` x `height` of the table at `dpi`.
RECT outerRect(int width, int height, DWORD style, DWORD extendedStyle, UINT dpi);
// The same for an inside of `width` x `height` pixels, with the frame drawn at `dpi`.
RECT outerRectOfPixels(int width, int height, DWORD style, DWORD extendedStyle, UINT dpi);

}  // namespace lansong::win32
