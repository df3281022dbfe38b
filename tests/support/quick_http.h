// The HTTP client's options for tests: the same rules, with waits short enough that a test
// that makes the client try again takes milliseconds, not seconds.
#pragma once

#include <chrono>

#include "foundation/http_client.h"

namespace lansong::testing {

inline HttpClientOptions quickHttpOptions() {
    HttpClientOptions options;
    options.retry.delays = {std::chrono::milliseconds(10), std::chrono::milliseconds(30)};
    options.retry.longestRetryAfter = std::chrono::seconds(2);
    return options;
}

}  // namespace lansong::testing
