// The local clock on Windows (clock.h): GetLocalTime, whole seconds.
#include "foundation/clock.h"

#include <windows.h>

namespace lansong {

DateTime SystemClock::now() const {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return DateTime{local.wYear, local.wMonth,  local.wDay,
                    local.wHour, local.wMinute, local.wSecond};
}

}  // namespace lansong
