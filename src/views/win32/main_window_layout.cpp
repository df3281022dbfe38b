// The window's layout at its DPI: every child at its place of the table scaled, the options kept
// whole, the picture redrawn to its place, the window fitted round the table on a DPI change,
// and the layout as drawn reported for the tests.
#include "views/win32/main_window.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "views/win32/child_controls.h"
#include "views/win32/dpi.h"
#include "views/win32/scaled_picture.h"
#include "views/win32/skin.h"
#include "views/win32/window_fit.h"

namespace lansong::win32 {

// Places, sizes and fonts scale with the DPI; the old fonts go once no child uses them.
void MainWindow::layOut(UINT dpi) {
    const std::array<HFONT, 4> oldFonts = {font_, startFont_, siteFont_, linkFont_};
    dpi_ = dpi;
    makeFonts(dpi);
    const auto put = [this](HWND widget, const RECT& at, HFONT font) {
        ::SetWindowPos(widget, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageW(widget, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    const std::vector<CaptionPlace>& captions = staticCaptions();
    for (std::size_t i = 0; i < captions.size() && i < captions_.size(); ++i) {
        const CaptionPlace& caption = captions[i];
        put(captions_[i], scaledPlace(caption.x, caption.y, caption.width, caption.height, dpi),
            font_);
    }
    for (const ControlPlace& place : controlPlaces()) {
        const RECT at = scaledPlace(place.x, place.y, place.width, place.height, dpi);
        HFONT font = font_;
        if (place.control == Control::siteLabel) font = siteFont_;
        if (place.control == Control::startButton) font = startFont_;
        if (place.kind == ControlKind::linkLabel) font = linkFont_;
        if (place.kind == ControlKind::picture) placePicture(at);
        put(child(place.control), at, font);
    }
    background_.resize(scaled(kWindowWidth, dpi), scaled(kWindowHeight, dpi));
    keepOptionsWhole();
    for (HFONT old : oldFonts) {
        if (old != nullptr) ::DeleteObject(old);
    }
    ::RedrawWindow(window_, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Glyphs do not shrink exactly with their size: an option whose caption would be cut at a DPI
// between the usual steps takes a font a pixel smaller, as often as it needs. Its box is drawn
// at the monitor's DPI whatever the layout's: where that is taller than its place, the place
// grows about its middle.
void MainWindow::keepOptionsWhole() {
    const UINT dpi = dpi_;
    std::vector<HFONT> old = std::move(optionFonts_);
    optionFonts_.clear();
    for (const ControlPlace& place : controlPlaces()) {
        if (place.kind != ControlKind::checkBox && place.kind != ControlKind::radioButton) continue;
        HWND option = child(place.control);
        ::SendMessageW(option, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        RECT at = scaledPlace(place.x, place.y, place.width, place.height, dpi);
        const auto ideal = [option] {
            SIZE size{};
            ::SendMessageW(option, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&size));
            return size;
        };
        for (int pixels =
                 kWindowFontPixels * static_cast<int>(dpi) / static_cast<int>(kBaseDpi) - 1;
             pixels > 1 && ideal().cx > at.right - at.left; --pixels) {
            HFONT smaller = windowFont(pixels, false);
            optionFonts_.push_back(smaller);
            ::SendMessageW(option, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), FALSE);
        }
        const LONG height = ideal().cy;
        if (height > at.bottom - at.top) {
            at.top -= (height - (at.bottom - at.top)) / 2;
            at.bottom = at.top + height;
        }
        ::SetWindowPos(option, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (HFONT font : old) ::DeleteObject(font);
}

// A bitmap control takes the size of its bitmap, so the picture is set before the place.
void MainWindow::placePicture(const RECT& place) {
    HWND picture = child(Control::servicePicture);
    if (servicePicture_ == nullptr || picture == nullptr) return;
    HBITMAP shown = servicePicture_;
    HBITMAP scaledOne = nullptr;
    if (dpi_ != kBaseDpi) {
        scaledOne =
            scaledPicture(servicePicture_, place.right - place.left, place.bottom - place.top);
        if (scaledOne != nullptr) shown = scaledOne;
    }
    ::SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
    if (scaledPicture_ != nullptr) ::DeleteObject(scaledPicture_);
    scaledPicture_ = scaledOne;
}

// The system suggests where the window goes at its new DPI; it goes there inside the monitor's
// work area, at the largest scale up to the DPI's that fits.
void MainWindow::onDpiChanged(UINT dpi, const RECT& suggested) {
    monitorDpi_ = dpi;
    const WindowPlacement placed =
        placementAfterDpiChange(suggested, dpi, kWindowStyle, kWindowExtendedStyle);
    layOut(layoutDpiOf(placed));
    fitToInside(placed.outer.x, placed.outer.y);
}

// The frame's size at the DPI comes from the system; where its frame is drawn otherwise, the
// inside it really leaves decides.
void MainWindow::fitToInside(int left, int top) {
    const int width = scaled(kWindowWidth, dpi_);
    const int height = scaled(kWindowHeight, dpi_);
    RECT outer = outerRectOfPixels(width, height, kWindowStyle, kWindowExtendedStyle, monitorDpi_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::SetWindowPos(window_, nullptr, left, top, outer.right - outer.left,
                       outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT inside{};
        ::GetClientRect(window_, &inside);
        if (inside.right == width && inside.bottom == height) return;
        outer.right += width - inside.right;
        outer.bottom += height - inside.bottom;
    }
}

LayoutReport MainWindow::layoutReport() const {
    LayoutReport report;
    report.dpi = dpi_;
    RECT inside{};
    ::GetClientRect(window_, &inside);
    report.width = inside.right;
    report.height = inside.bottom;
    ::GetWindowRect(window_, &report.outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoW(::MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        report.work = monitor.rcWork;
    }
    const auto placeOfChild = [this](HWND widget) {
        RECT at{};
        ::GetWindowRect(widget, &at);
        ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&at), 2);
        return at;
    };
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    constexpr UINT kLines = DT_WORDBREAK | DT_NOPREFIX;
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        const RECT at = placeOfChild(captions_[i]);
        report.places.push_back(
            {"caption" + std::to_string(i + 1), at,
             textInk(captions_[i], font_, windowText(captions_[i]), at, DT_LEFT | kLine)});
    }
    for (const ControlPlace& place : controlPlaces()) {
        HWND widget = child(place.control);
        const RECT at = placeOfChild(widget);
        RECT ink = at;
        switch (place.kind) {
            case ControlKind::label:
                ink = place.control == Control::siteLabel
                          ? textInk(widget, siteFont_, windowText(widget), at, DT_CENTER | kLine)
                          : textInk(widget, font_, windowText(widget), at, DT_LEFT | kLine);
                break;
            case ControlKind::clickLabel:
                ink = textInk(
                    widget, font_, windowText(widget), at,
                    (place.control == Control::counterLabel ? DT_CENTER : DT_LEFT) | kLines);
                break;
            case ControlKind::linkLabel:
                ink = textInk(widget, linkFont_, windowText(widget), at, DT_LEFT | kLine);
                break;
            case ControlKind::checkBox:
            case ControlKind::radioButton: {
                // The button's own measure of its box and caption.
                SIZE ideal{};
                if (::SendMessageW(widget, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) !=
                    0) {
                    const int top = at.top + (at.bottom - at.top - ideal.cy) / 2;
                    ink = {at.left, top, at.left + ideal.cx, top + ideal.cy};
                }
                break;
            }
            default:
                break;
        }
        report.places.push_back({controlName(place.control), at, ink});
    }
    return report;
}

}  // namespace lansong::win32
