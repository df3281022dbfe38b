// The HTTP client of a program: one object that owns the transfer machinery (idle connections,
// shared DNS answers and TLS sessions, default limits, trusted certificates). Each front end
// builds one and hands it to its session; tests and benchmarks build their own. Nothing of it is
// process-wide. Safe to use from any thread; each fetch runs on the calling thread.
//
// The request is "GET" of path and query with HTTP/1.0, the old browser user agent and
// "Accept: */*"; redirects are followed; https uses the system's certificate store.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

struct HttpLimits {
    long connectTimeoutMs = 30000;
    // A transfer slower than stallBytesPerSecond for stallSeconds is given up.
    long stallSeconds = 60;
    long stallBytesPerSecond = 100;
    // The whole transfer, redirects included: a server that drips just above the stall limit
    // is cut off here.
    long totalDeadlineSeconds = 600;
    std::size_t maxBodyBytes = std::size_t{256} << 20;
};

struct HttpClientOptions {
    HttpLimits limits;  // for fetches that name none of their own
    // Extra certificate file to trust (tests); empty means the system's store alone.
    std::string caFile;
};

struct HttpResponse {
    bool transferred = false;  // a response arrived whole
    long status = 0;           // the final status, after redirects
    Bytes body;                // as received, whatever the status
    std::string error;         // why nothing (or not all) arrived

    // A whole response with a final status of 200-299.
    bool succeeded() const { return transferred && status >= 200 && status <= 299; }
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpLimits& limits() const;

    // The full outcome of one GET. No traffic for an empty address or one that is not http(s).
    HttpResponse fetch(const Text& address);
    HttpResponse fetch(const Text& address, const HttpLimits& limits);

private:
    struct Machinery;
    std::unique_ptr<Machinery> machinery_;
};

// The body of a final 2xx response; empty Bytes for any failure or other status.
Bytes httpGet(HttpClient& client, const Text& address);

}  // namespace lansong
