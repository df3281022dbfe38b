// Puts a clock of the test's choosing in place of the system clock while it lives. When it goes,
// the system clock comes back, not an override that was in place before it.
#pragma once

#include <functional>
#include <utility>

#include "foundation/clock.h"

namespace lansong::testing {

class ClockOverride {
public:
    explicit ClockOverride(const DateTime& fixed) {
        setClockSource([fixed] { return fixed; });
    }
    explicit ClockOverride(std::function<DateTime()> source) { setClockSource(std::move(source)); }
    ~ClockOverride() { setClockSource({}); }
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;
};

}  // namespace lansong::testing
