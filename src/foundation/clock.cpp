#include "foundation/clock.h"

#include <ctime>
#include <mutex>

namespace lansong {
namespace {

std::mutex clockMutex;
std::function<DateTime()> clockSource;

DateTime systemTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

DateTime currentTime() {
    std::function<DateTime()> source;
    {
        const std::lock_guard<std::mutex> lock(clockMutex);
        source = clockSource;
    }
    return source ? source() : systemTime();
}

void setClockSource(std::function<DateTime()> source) {
    const std::lock_guard<std::mutex> lock(clockMutex);
    clockSource = std::move(source);
}

}  // namespace lansong
