// Where the window opens and at what scale (see window_placement.h).
#include "model/window_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/window_layout.h"

namespace lansong {
namespace {

constexpr int kScaleSteps = 96;

bool contains(const ScreenRect& area, ScreenPoint point) {
    return point.x >= area.x && point.x < area.right() && point.y >= area.y &&
           point.y < area.bottom();
}

long long distanceSquared(const ScreenRect& area, ScreenPoint point) {
    const long long dx = point.x < area.x          ? area.x - point.x
                         : point.x >= area.right() ? point.x - area.right() + 1
                                                   : 0;
    const long long dy = point.y < area.y           ? area.y - point.y
                         : point.y >= area.bottom() ? point.y - area.bottom() + 1
                                                    : 0;
    return dx * dx + dy * dy;
}

std::size_t monitorFor(const std::vector<MonitorArea>& monitors,
                       std::optional<ScreenPoint> remembered) {
    if (!remembered) return 0;
    std::size_t nearest = 0;
    long long best = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (contains(monitors[i].work, *remembered)) return i;
        const long long distance = distanceSquared(monitors[i].work, *remembered);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

bool fits(const ScreenRect& work, const FrameMargins& frame, double scale) {
    return scaledLength(kWindowWidth, scale) + frame.left + frame.right <= work.width &&
           scaledLength(kWindowHeight, scale) + frame.top + frame.bottom <= work.height;
}

// The outer edge along one axis: where it was left, moved back inside; else centred. A window
// larger than the area keeps its top or left edge on the area's.
int placedEdge(std::optional<int> left, int size, int areaStart, int areaSize) {
    const int last = areaStart + areaSize - size;
    if (last < areaStart) return areaStart;
    if (!left) return areaStart + (areaSize - size) / 2;
    return std::clamp(*left, areaStart, last);
}

}  // namespace

int scaledLength(int length, double scale) {
    return static_cast<int>(std::lround(length * scale));
}

double fittingScale(const ScreenRect& work, const FrameMargins& frame, double wanted) {
    if (fits(work, frame, wanted)) return wanted;
    const double across = static_cast<double>(work.width - frame.left - frame.right) / kWindowWidth;
    const double down = static_cast<double>(work.height - frame.top - frame.bottom) / kWindowHeight;
    int steps = static_cast<int>(std::floor(std::min({wanted, across, down}) * kScaleSteps));
    const int smallest = static_cast<int>(kSmallestWindowScale * kScaleSteps);
    // Rounding the lengths may still overshoot by a pixel: one step less then.
    while (steps > smallest && !fits(work, frame, static_cast<double>(steps) / kScaleSteps)) {
        --steps;
    }
    return static_cast<double>(std::max(steps, smallest)) / kScaleSteps;
}

WindowPlacement placeWindow(const std::vector<MonitorArea>& monitors,
                            std::optional<ScreenPoint> remembered) {
    WindowPlacement placement;
    if (monitors.empty()) {
        placement.inside = {kWindowX, kWindowY, kWindowWidth, kWindowHeight};
        placement.outer = placement.inside;
        return placement;
    }
    placement.monitor = monitorFor(monitors, remembered);
    const MonitorArea& monitor = monitors[placement.monitor];
    const FrameMargins& frame = monitor.frame;
    placement.scale = fittingScale(monitor.work, frame, monitor.scale);
    const int width = scaledLength(kWindowWidth, placement.scale) + frame.left + frame.right;
    const int height = scaledLength(kWindowHeight, placement.scale) + frame.top + frame.bottom;
    placement.outer = {placedEdge(remembered ? std::optional<int>(remembered->x) : std::nullopt,
                                  width, monitor.work.x, monitor.work.width),
                       placedEdge(remembered ? std::optional<int>(remembered->y) : std::nullopt,
                                  height, monitor.work.y, monitor.work.height),
                       width, height};
    placement.inside = {placement.outer.x + frame.left, placement.outer.y + frame.top,
                        width - frame.left - frame.right, height - frame.top - frame.bottom};
    return placement;
}

}  // namespace lansong
