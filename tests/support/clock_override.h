// A clock of the test's choosing, given to the session in place of the system clock, and a
// scoped change of what it reads.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "foundation/clock.h"

namespace lansong::testing {

class TestClock final : public Clock {
public:
    explicit TestClock(const DateTime& fixed = DateTime{}) { set(fixed); }

    DateTime now() const override {
        std::function<DateTime()> source;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            source = source_;
        }
        return source();
    }

    void set(const DateTime& fixed) {
        set(std::function<DateTime()>([fixed] { return fixed; }));
    }
    void set(std::function<DateTime()> source) {
        const std::lock_guard<std::mutex> lock(mutex_);
        source_ = std::move(source);
    }
    std::function<DateTime()> source() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return source_;
    }

private:
    mutable std::mutex mutex_;
    std::function<DateTime()> source_;
};

// While it lives, `clock` reads what it is given; then it reads what it read before.
class ClockOverride {
public:
    ClockOverride(TestClock& clock, const DateTime& fixed)
        : clock_(clock), before_(clock.source()) {
        clock_.set(fixed);
    }
    ClockOverride(TestClock& clock, std::function<DateTime()> source)
        : clock_(clock), before_(clock.source()) {
        clock_.set(std::move(source));
    }
    ~ClockOverride() { clock_.set(before_); }
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    TestClock& clock_;
    std::function<DateTime()> before_;
};

}  // namespace lansong::testing
