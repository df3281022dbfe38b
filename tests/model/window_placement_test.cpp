#include "model/window_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "model/window_layout.h"

namespace lansong {
namespace {

// A window frame of Windows 10 at 96 DPI, scaled: the caption is the tall part.
FrameMargins frameAt(double scale) {
    const auto s = [scale](int length) { return scaledLength(length, scale); };
    return {s(7), s(30), s(7), s(7)};
}

MonitorArea monitor(ScreenRect screen, int taskbar, double scale) {
    return {{screen.x, screen.y, screen.width, screen.height - taskbar}, scale, frameAt(scale)};
}

std::string shown(const ScreenRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

bool holds(const ScreenRect& outer, const ScreenRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

// The common laptop screens, and a large and a tiny one: the window lies inside the work area,
// its inside is the table at the scale it is drawn at, and that scale is the monitor's or the
// largest that fits. A first start centres it.
TEST(WindowPlacement, FitsTheWorkAreaAtTheLargestScaleThatFitsAndCentresTheFirstStart) {
    const struct {
        const char* screen;
        MonitorArea monitor;
        int scaleIn96ths;  // expected
    } cases[] = {
        // Win32: device pixels, the DPI's factor.
        {"1366x768 125% taskbar 48", monitor({0, 0, 1366, 768}, 48, 1.25), 99},
        {"1280x800 150% taskbar 60", monitor({0, 0, 1280, 800}, 60, 1.5), 101},
        {"1920x1080 150% taskbar 72", monitor({0, 0, 1920, 1080}, 72, 1.5), 141},
        {"1920x1080 100% taskbar 40", monitor({0, 0, 1920, 1080}, 40, 1.0), 96},
        {"3840x2160 200% taskbar 96", monitor({0, 0, 3840, 2160}, 96, 2.0), 192},
        {"1024x600 100% netbook", monitor({0, 0, 1024, 600}, 40, 1.0), 77},
        // Qt: logical pixels, the toolkit scales by itself; no frame known yet.
        {"Qt 1920x1080 at 1.5 (1280x720, taskbar 48)", {{0, 0, 1280, 672}, 1.0, {}}, 96},
        {"Qt, the same with a title bar", {{0, 0, 1280, 672}, 1.0, {0, 30, 0, 0}}, 95},
        {"Qt 1366x768 at 1.25 (1093x614, taskbar 38)", {{0, 0, 1093, 576}, 1.0, {}}, 85},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowPlacement placed = placeWindow({c.monitor}, std::nullopt);
        EXPECT_EQ(placed.scale * 96, c.scaleIn96ths);
        EXPECT_LE(placed.scale, c.monitor.scale);
        EXPECT_TRUE(holds(c.monitor.work, placed.outer)) << shown(placed.outer);
        EXPECT_EQ(placed.inside.width, scaledLength(kWindowWidth, placed.scale));
        EXPECT_EQ(placed.inside.height, scaledLength(kWindowHeight, placed.scale));
        EXPECT_EQ(placed.outer.width - placed.inside.width,
                  c.monitor.frame.left + c.monitor.frame.right);
        // Centred: the space left is shared out, give or take the odd pixel.
        const ScreenRect& work = c.monitor.work;
        EXPECT_LE(std::abs((placed.outer.x - work.x) - (work.right() - placed.outer.right())), 1);
        EXPECT_LE(std::abs((placed.outer.y - work.y) - (work.bottom() - placed.outer.bottom())), 1);
        // The largest: one step more would not fit.
        if (placed.scale < c.monitor.scale) {
            const double more = placed.scale + 1.0 / 96;
            EXPECT_NE(fittingScale(work, c.monitor.frame, more), more);
        }
    }
}

TEST(WindowPlacement, OpensWhereTheUserLeftItMovedBackInsideTheWorkArea) {
    // The primary at the left with its taskbar at the top; a second monitor to its right.
    const MonitorArea primary = {{0, 40, 1920, 1040}, 1.0, frameAt(1.0)};
    const MonitorArea second = {{1920, 0, 1280, 1024}, 1.0, frameAt(1.0)};
    const int width = kWindowWidth + 14;
    const int height = kWindowHeight + 37;
    const struct {
        const char* where;
        ScreenPoint left;
        std::size_t monitor;
        ScreenPoint placed;
    } cases[] = {
        {"as it was left", {300, 200}, 0, {300, 200}},
        {"under the taskbar", {300, 0}, 0, {300, 40}},
        {"half off the bottom", {300, 900}, 0, {300, 1080 - height}},
        {"on the second monitor", {2000, 100}, 1, {2000, 100}},
        {"half off the second's right edge", {2900, 100}, 1, {3200 - width, 100}},
        {"where a third monitor was", {3300, 500}, 1, {3200 - width, 1024 - height}},
        {"above every monitor", {500, -900}, 0, {500, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const WindowPlacement placed = placeWindow({primary, second}, c.left);
        EXPECT_EQ(placed.monitor, c.monitor);
        EXPECT_EQ(placed.scale, 1.0);
        EXPECT_EQ(shown(placed.outer), shown({c.placed.x, c.placed.y, width, height}));
    }
}

// Below the smallest readable scale the window is drawn at it, from the work area's top left.
TEST(WindowPlacement, StopsAtTheSmallestScaleOnATinyScreen) {
    const MonitorArea tiny = {{10, 20, 320, 240}, 1.0, frameAt(1.0)};
    const WindowPlacement placed = placeWindow({tiny}, std::nullopt);
    EXPECT_EQ(placed.scale, kSmallestWindowScale);
    EXPECT_EQ(placed.outer.x, 10);
    EXPECT_EQ(placed.outer.y, 20);
}

}  // namespace
}  // namespace lansong
