// HTTP GET for pages, scripts, style sheets and pictures. Safe to call from any thread.
//
// The request is "GET" of path and query with HTTP/1.0, the old browser user agent and
// "Accept: */*"; redirects are followed; https uses the system's certificate store.
#pragma once

#include <cstddef>
#include <string>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

struct HttpLimits {
    long connectTimeoutMs = 30000;
    // A transfer slower than stallBytesPerSecond for stallSeconds is given up.
    long stallSeconds = 60;
    long stallBytesPerSecond = 100;
    std::size_t maxBodyBytes = std::size_t{256} << 20;
    // Extra certificate file to trust (tests); empty means the system's store alone.
    std::string caFile;
};

// Process-wide; takes effect for fetches that start afterwards.
void setHttpLimits(const HttpLimits& limits);
HttpLimits httpLimits();

struct HttpResponse {
    bool transferred = false;  // a response arrived whole
    long status = 0;           // the final status, after redirects
    Bytes body;                // as received, whatever the status
    std::string error;         // why nothing (or not all) arrived
};

// The full outcome of one GET. No traffic for an empty address or one that is not http(s).
HttpResponse httpFetch(const Text& address);

// The body of a final 2xx response; empty Bytes for any failure or other status.
Bytes httpGet(const Text& address);

}  // namespace lansong
