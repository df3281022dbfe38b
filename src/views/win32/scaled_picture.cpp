// A 96 DPI picture redrawn at another size with GDI+ (see scaled_picture.h).
#include "views/win32/scaled_picture.h"

#include <objbase.h>
#include <objidl.h>
#include <propidl.h>
// After the COM headers, which the lean Windows header leaves out.
#include <gdiplus.h>

namespace lansong::win32 {
namespace {

// Bicubic through GDI+ (started by the program); the edges are mirrored, not faded.
HBITMAP smoothlyScaled(HBITMAP source, int width, int height) {
    Gdiplus::Bitmap original(source, nullptr);
    if (original.GetLastStatus() != Gdiplus::Ok) return nullptr;
    Gdiplus::Bitmap target(width, height, PixelFormat24bppRGB);
    if (target.GetLastStatus() != Gdiplus::Ok) return nullptr;
    {
        // The inner block ends the Graphics before the target's pixels are read out below, so no
        // drawing is still pending on them.
        Gdiplus::Graphics graphics(&target);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
        Gdiplus::ImageAttributes edges;
        // The bicubic filter samples past the picture's border; mirrored tiles give it real
        // colours there instead of transparent ones.
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        const Gdiplus::Rect to(0, 0, width, height);
        if (graphics.DrawImage(&original, to, 0, 0, static_cast<INT>(original.GetWidth()),
                               static_cast<INT>(original.GetHeight()), Gdiplus::UnitPixel,
                               &edges) != Gdiplus::Ok) {
            return nullptr;
        }
    }
    HBITMAP made = nullptr;
    if (target.GetHBITMAP(Gdiplus::Color(255, 255, 255), &made) != Gdiplus::Ok) return nullptr;
    return made;
}

// HALFTONE averages source pixels instead of dropping them, and GDI wants the brush origin set
// again after that mode is chosen.
HBITMAP stretched(HBITMAP source, int width, int height) {
    BITMAP info{};
    if (::GetObjectW(source, sizeof info, &info) == 0) return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    HBITMAP made = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    if (made != nullptr) {
        // GDI lets a bitmap sit in one DC at a time, so the source must not be selected elsewhere
        // during this call.
        HGDIOBJ oldFrom = ::SelectObject(from, source);
        HGDIOBJ oldTo = ::SelectObject(to, made);
        ::SetStretchBltMode(to, HALFTONE);
        ::SetBrushOrgEx(to, 0, 0, nullptr);
        ::StretchBlt(to, 0, 0, width, height, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
    }
    ::DeleteDC(from);
    ::DeleteDC(to);
    return made;
}

}  // namespace

HBITMAP scaledPicture(HBITMAP source, int width, int height) {
    if (source == nullptr || width <= 0 || height <= 0) return nullptr;
    if (HBITMAP smooth = smoothlyScaled(source, width, height)) return smooth;
    return stretched(source, width, height);
}

}  // namespace lansong::win32
