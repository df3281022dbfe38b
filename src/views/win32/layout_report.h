// The window's layout as drawn: each child's place and the part of it that its content covers
// (the text of a caption, a label or a link, an option's box and caption, the whole of a box or
// a button), bottom to top. `lansong.exe --layout FILE` writes it, so that a test sees the window
// as it is laid out at any DPI.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace lansong::win32 {

struct DrawnPlace {
    std::string name;
    RECT place;  // in the window's inside
    RECT ink;    // what the content covers, measured unclipped: it may reach out of `place`
};

struct LayoutReport {
    UINT dpi = 0;   // the layout's
    int width = 0;  // the window's inside
    int height = 0;
    RECT outer{};  // the window on the screen, frame included
    RECT work{};   // the work area of its monitor
    std::vector<DrawnPlace> places;
};

// Text lines: "dpi D", "inside W H", "outer L T R B", "work L T R B", then
// "NAME L T R B INK-L INK-T INK-R INK-B" per child.
std::string formatLayoutReport(const LayoutReport& report);

// Where text drawn with `format` (DrawText's flags, DT_SINGLELINE or DT_WORDBREAK) in `font`
// lies inside `place`: left, centred or right as `format` says, at the top or, for single lines
// drawn with DT_VCENTER, in the middle. A single line is its whole cell; several lines end at
// the last one's baseline.
RECT textInk(HWND child, HFONT font, const std::wstring& text, const RECT& place, UINT format);

}  // namespace lansong::win32
