// The logs waiting for the tick, and whether it runs.
#include "model/log_tick.h"

#include <cstddef>

namespace lansong {

bool LogTick::changed(Control log) {
    if (ticking_) {
        waiting_[static_cast<std::size_t>(log)] = true;
        return false;
    }
    ticking_ = true;
    return true;
}

std::vector<Control> LogTick::tick() {
    std::vector<Control> due;
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        if (!waiting_[i]) continue;
        waiting_[i] = false;
        due.push_back(static_cast<Control>(i));
    }
    ticking_ = !due.empty();
    return due;
}

}  // namespace lansong
