// The window's painting: its fonts at the layout's DPI, the colours and brushes each child is
// drawn with over the window's gradient (the status line's, the site's, the logs' grey, the boxes'
// white), and the children it draws itself (the start button, the links).
#include "views/win32/main_window.h"

#include <algorithm>
#include <string>

#include "views/win32/child_controls.h"
#include "views/win32/dpi.h"
#include "views/win32/skin.h"

namespace lansong::win32 {

// Rounded down: a caption laid out to fill its box never grows past it at a DPI between steps.
void MainWindow::makeFonts(UINT dpi) {
    const auto pixels = [dpi](int size) {
        return std::max(1, size * static_cast<int>(dpi) / static_cast<int>(kBaseDpi));
    };
    font_ = windowFont(pixels(kWindowFontPixels), false);
    startFont_ = windowFont(pixels(kStartFontPixels), true);
    siteFont_ = windowFont(pixels(kSiteFontPixels), true);
    linkFont_ = windowFont(pixels(kWindowFontPixels), false, true);
}

void MainWindow::makeBrushes() {
    const SkinColours& skin = skinColours();
    logBrush_ = ::CreateSolidBrush(colour(skin.logBackground));
    boxBrush_ = ::CreateSolidBrush(RGB(255, 255, 255));
    readOnlyBrush_ = ::CreateSolidBrush(kReadOnlyBackground);
}

// Captions, labels and option boxes fill themselves with the window's gradient under them; the
// logs keep their grey and the edit boxes their white (pale when they can't be typed into).
LRESULT MainWindow::colourOf(HWND control, HDC dc) {
    const SkinColours& skin = skinColours();
    Control which{};
    const bool named = controlOf(control, which);
    const ControlKind kind = named ? kindOf(which) : ControlKind::label;
    if (kind == ControlKind::logBox) {
        ::SetBkColor(dc, colour(skin.logBackground));
        ::SetTextColor(dc, colour(skin.text));
        return reinterpret_cast<LRESULT>(logBrush_);
    }
    if (kind == ControlKind::itemBox || kind == ControlKind::lineBox) {
        const bool readOnly = (::GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY) != 0;
        ::SetBkColor(dc, readOnly ? kReadOnlyBackground : RGB(255, 255, 255));
        ::SetTextColor(dc, colour(skin.text));
        return reinterpret_cast<LRESULT>(readOnly ? readOnlyBrush_ : boxBrush_);
    }
    Rgb text = named ? skin.text : skin.caption;
    if (named) {
        switch (which) {
            case Control::siteLabel:
                text = skin.site;
                break;
            case Control::counterLabel:
                text = skin.counter;
                break;
            case Control::tipsLabel:
                text = skin.tips;
                break;
            case Control::statusLabel:
                text = skin.status;
                break;
            default:
                break;
        }
    }
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour(text));
    return reinterpret_cast<LRESULT>(background_.brushUnder(control, dc));
}

// The children the window draws itself: the start button and the links.
bool MainWindow::drawItem(const DRAWITEMSTRUCT& item) {
    Control which{};
    if (!controlOf(item.hwndItem, which)) return false;
    if (which == Control::startButton) {
        drawStartButton(item);
        return true;
    }
    if (kindOf(which) == ControlKind::linkLabel) {
        drawLink(item);
        return true;
    }
    return false;
}

void MainWindow::drawStartButton(const DRAWITEMSTRUCT& item) {
    const SkinColours& skin = skinColours();
    const bool enabled = (item.itemState & ODS_DISABLED) == 0;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    RECT area = item.rcItem;
    HDC dc = item.hDC;
    if (!enabled) {
        HBRUSH flat = ::CreateSolidBrush(colour(skin.startDisabled));
        ::FillRect(dc, &area, flat);
        ::DeleteObject(flat);
    } else {
        fillGradient(dc, area, pressed ? skin.startBottom : skin.startTop, skin.startBottom);
    }
    HBRUSH border = ::CreateSolidBrush(colour(skin.startBorder));
    ::FrameRect(dc, &area, border);
    ::DeleteObject(border);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, colour(skin.startText));
    HGDIOBJ old = ::SelectObject(dc, startFont_);
    const std::wstring caption = windowText(item.hwndItem);
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = area;
        ::InflateRect(&focus, -scaled(3, dpi_), -scaled(3, dpi_));
        ::DrawFocusRect(dc, &focus);
    }
}

// A link: underlined blue text over the window's gradient.
void MainWindow::drawLink(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    ::FillRect(dc, &item.rcItem, background_.brushUnder(item.hwndItem, dc));
    const std::wstring caption = windowText(item.hwndItem);
    RECT area = item.rcItem;
    constexpr UINT kFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, kLinkColour);
    HGDIOBJ old = ::SelectObject(dc, linkFont_);
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area, kFormat);
    ::SelectObject(dc, old);
    if ((item.itemState & ODS_FOCUS) != 0) {
        RECT focus = textInk(item.hwndItem, linkFont_, caption, item.rcItem, kFormat);
        ::InflateRect(&focus, 1, 0);
        ::DrawFocusRect(dc, &focus);
    }
}

}  // namespace lansong::win32
