// How often a log box takes new lines: a fast job adds hundreds a second, and each insert redraws
// the box. A change that finds the tick idle is shown at once and starts it; the changes that come
// while it runs wait for it, and at the tick each log that waited is shown once. The views keep
// the timer; this keeps which logs wait and whether the tick runs.
#pragma once

#include <array>
#include <vector>

#include "model/control.h"

namespace lansong {

// The tick's length: at most one insert per log in this time.
inline constexpr int kLogTickMs = 50;

class LogTick {
public:
    // `log` has new lines: true when the view shows them now and starts its timer; false when
    // they wait for the tick.
    bool changed(Control log);
    // The timer ran out: the logs that waited, each once, in the controls' order. The view shows
    // them and, when there are some, starts its timer again.
    std::vector<Control> tick();
    // The view could not start its timer: the next change is shown at once.
    void idle() { ticking_ = false; }
    bool ticking() const { return ticking_; }

private:
    bool ticking_ = false;
    std::array<bool, kControlCount> waiting_{};
};

}  // namespace lansong
