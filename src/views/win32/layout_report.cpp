// The window's layout as drawn, written for the tests (see layout_report.h).
#include "views/win32/layout_report.h"

#include <sstream>
#include <utility>

namespace lansong::win32 {

std::string formatLayoutReport(const LayoutReport& report) {
    std::ostringstream out;
    out << "dpi " << report.dpi << "\ninside " << report.width << ' ' << report.height << '\n';
    for (const auto& [name, rect] : {std::pair{"outer", report.outer}, {"work", report.work}}) {
        out << name << ' ' << rect.left << ' ' << rect.top << ' ' << rect.right << ' '
            << rect.bottom << '\n';
    }
    for (const DrawnPlace& drawn : report.places) {
        out << drawn.name << ' ' << drawn.place.left << ' ' << drawn.place.top << ' '
            << drawn.place.right << ' ' << drawn.place.bottom << ' ' << drawn.ink.left << ' '
            << drawn.ink.top << ' ' << drawn.ink.right << ' ' << drawn.ink.bottom << '\n';
    }
    return out.str();
}

RECT textInk(HWND child, HFONT font, const std::wstring& text, const RECT& place, UINT format) {
    // No text covers nothing: an empty rectangle at the place's top left corner.
    if (text.empty()) return {place.left, place.top, place.left, place.top};
    HDC dc = ::GetDC(child);
    HGDIOBJ old = ::SelectObject(dc, font);
    // The width is the limit for wrapping; DT_CALCRECT works out the height.
    RECT measured = {0, 0, place.right - place.left, 0};
    ::DrawTextW(
        dc, text.c_str(), static_cast<int>(text.size()), &measured,
        (format & (DT_SINGLELINE | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS)) | DT_CALCRECT);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(child, dc);

    const int width = measured.right - measured.left;
    int height = measured.bottom - measured.top;
    // Lines of text end at the last one's baseline: the room below it is for descenders.
    if ((format & DT_SINGLELINE) == 0) height -= metrics.tmDescent;
    int left = place.left;
    // A text 40 wide in a place 100 wide that starts at 10 begins at 10 + 30 = 40; one wider than
    // its place begins left of it.
    if ((format & DT_CENTER) != 0) left = place.left + (place.right - place.left - width) / 2;
    if ((format & DT_RIGHT) != 0) left = place.right - width;
    int top = place.top;
    if ((format & DT_VCENTER) != 0 && (format & DT_SINGLELINE) != 0) {
        top = place.top + (place.bottom - place.top - height) / 2;
    }
    return {left, top, left + width, top + height};
}

}  // namespace lansong::win32
