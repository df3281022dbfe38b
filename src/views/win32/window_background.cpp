// The window's gradient, and each control's part of it (see window_background.h).
#include "views/win32/window_background.h"

namespace lansong::win32 {

void fillGradient(HDC dc, const RECT& rect, Rgb top, Rgb bottom) {
    // GradientFill takes 16-bit channels, so each value moves to the high byte: 200 becomes 51200.
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, static_cast<COLOR16>(top.red << 8),
         static_cast<COLOR16>(top.green << 8), static_cast<COLOR16>(top.blue << 8), 0},
        {rect.right, rect.bottom, static_cast<COLOR16>(bottom.red << 8),
         static_cast<COLOR16>(bottom.green << 8), static_cast<COLOR16>(bottom.blue << 8), 0},
    };
    GRADIENT_RECT mesh = {0, 1};
    ::GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

WindowBackground::~WindowBackground() {
    if (brush_ != nullptr) ::DeleteObject(brush_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
}

void WindowBackground::resize(int width, int height) {
    if (bitmap_ != nullptr && width == width_ && height == height_) return;
    if (width <= 0 || height <= 0) return;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) {
        ::DeleteDC(memory);
        // The former bitmap, brush and size stay in use, and the next call tries again.
        return;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const SkinColours& skin = skinColours();
    fillGradient(memory, RECT{0, 0, width, height}, skin.windowTop, skin.windowBottom);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);

    // A brush lent out earlier dies here, so callers must ask brushUnder() again rather than keep
    // it.
    if (brush_ != nullptr) ::DeleteObject(brush_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    bitmap_ = bitmap;
    brush_ = ::CreatePatternBrush(bitmap_);
    width_ = width;
    height_ = height;
}

void WindowBackground::paint(HDC dc) const {
    if (bitmap_ == nullptr) return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, bitmap_);
    ::BitBlt(dc, 0, 0, width_, height_, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

// For a control at (40, 100) in its parent the brush origin becomes (-40, -100), so the control's
// first pixel takes the pattern's pixel (40, 100).
HBRUSH WindowBackground::brushUnder(HWND control, HDC dc) const {
    // The pattern starts at the window's top left corner, wherever the control sits.
    POINT origin = {0, 0};
    ::MapWindowPoints(control, ::GetParent(control), &origin, 1);
    ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    return brush_;
}

}  // namespace lansong::win32
