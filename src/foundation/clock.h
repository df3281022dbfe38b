// The local clock, whole seconds. Tests can put a clock of their own in its place.
#pragma once

#include <functional>

namespace lansong {

struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DateTime currentTime();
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

// Replaces the system clock for every later currentTime(); an empty function restores it.
void setClockSource(std::function<DateTime()> source);

}  // namespace lansong
