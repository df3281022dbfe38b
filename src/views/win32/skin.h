// The window's look in GDI: the skin's colours as Windows takes them, the two colours the table
// does not hold, and the window's font. Painting and layout both draw with them.
#pragma once

#include <windows.h>

#include "model/window_layout.h"

namespace lansong::win32 {

// A line box the user can't type into, as the Qt skin shows it: pale, its text still dark.
inline constexpr COLORREF kReadOnlyBackground = RGB(0xf2, 0xf5, 0xf8);
// Windows' own link blue; the system colour for it is a pale grey under wine.
inline constexpr COLORREF kLinkColour = RGB(0x00, 0x66, 0xcc);

inline COLORREF colour(Rgb rgb) {
    return RGB(rgb.red, rgb.green, rgb.blue);
}

// The first of the window's font families that is installed (else the dialog font) at `pixels`;
// the caller deletes it.
HFONT windowFont(int pixels, bool bold, bool underline = false);

}  // namespace lansong::win32
