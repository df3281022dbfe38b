// The window's background: the skin's vertical gradient over the whole inside, kept as a bitmap.
// The window paints it, and every control that shows the window through it (captions, labels,
// option boxes, links) fills itself with the part of it that lies under that control, so no
// control sits on a box of its own.
#pragma once

#include <windows.h>

#include "model/window_layout.h"

namespace lansong::win32 {

// Fills `rect` with a vertical gradient from `top` to `bottom`.
void fillGradient(HDC dc, const RECT& rect, Rgb top, Rgb bottom);

class WindowBackground {
public:
    WindowBackground() = default;
    ~WindowBackground();
    WindowBackground(const WindowBackground&) = delete;
    WindowBackground& operator=(const WindowBackground&) = delete;

    // Draws the gradient anew for an inside of this size; nothing when the size is unchanged.
    void resize(int width, int height);
    void paint(HDC dc) const;
    // A brush that fills `control`'s DC `dc` with the background under the control; it stays
    // owned here.
    HBRUSH brushUnder(HWND control, HDC dc) const;

private:
    HBITMAP bitmap_ = nullptr;
    HBRUSH brush_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace lansong::win32
