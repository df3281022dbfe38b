// Where the main window opens and at what scale, so that it fits the screen it opens on: inside
// the work area of its monitor (the taskbar left free), centred the first time and where the
// user left it after that, brought back inside when the monitors changed. A layout that would
// be larger than the work area at the monitor's scale is drawn at the largest scale that fits.
// Both views ask this one rule, each in the pixels it places windows in.
#pragma once

#include <optional>
#include <vector>

namespace lansong {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// What the window's frame adds around its inside, at the monitor's scale.
struct FrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct MonitorArea {
    ScreenRect work;  // the monitor without its taskbar and docks
    // The layout table's pixels to the view's pixels on this monitor (its DPI / 96 where the
    // view places in device pixels; 1 where the toolkit scales by itself).
    double scale = 1.0;
    FrameMargins frame;
};

struct WindowPlacement {
    // The scale the layout is drawn at: the monitor's, or less where that does not fit. A whole
    // number of 96ths, so that a view scaling by a DPI gets it exactly.
    double scale = 1.0;
    ScreenRect outer;  // the window with its frame
    ScreenRect inside;
    std::size_t monitor = 0;  // which of the monitors it is on
};

// The smallest scale the window is drawn at; below it the text could not be read, and the
// window is placed at the work area's top left instead.
inline constexpr double kSmallestWindowScale = 0.5;

// A length of the layout table at `scale`, rounded as MulDiv rounds.
int scaledLength(int length, double scale);

// The first monitor is the primary one. `remembered` is the outer top left where the user left
// the window: it opens there, on the monitor that holds that point or else the nearest one, moved
// just as far as it takes to lie inside its work area. Without it the window is centred on the
// primary monitor.
WindowPlacement placeWindow(const std::vector<MonitorArea>& monitors,
                            std::optional<ScreenPoint> remembered);

// The largest scale, not above `wanted`, at which the window with `frame` fits `work`.
double fittingScale(const ScreenRect& work, const FrameMargins& frame, double wanted);

}  // namespace lansong
