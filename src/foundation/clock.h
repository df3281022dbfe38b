// The local clock, whole seconds. Whoever reads the time is given a Clock, so tests can give a
// clock of their own.
#pragma once

namespace lansong {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
};

// The system's local time.
class SystemClock final : public Clock {
public:
    DateTime now() const override;
};

inline int yearOf(const DateTime& t) {
    return t.year;
}
inline int monthOf(const DateTime& t) {
    return t.month;
}
inline int dayOf(const DateTime& t) {
    return t.day;
}
inline int hourOf(const DateTime& t) {
    return t.hour;
}
inline int minuteOf(const DateTime& t) {
    return t.minute;
}
inline int secondOf(const DateTime& t) {
    return t.second;
}

}  // namespace lansong
