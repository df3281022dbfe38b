// The cookies the transports send and keep during a run: those of the user's cookies.txt, those
// a source (a browser's profile) gives for each host as the run first reaches it, and those the
// sites set. Nothing is written back anywhere. Safe to use from several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cookie_file.h"
#include "foundation/files.h"

namespace lansong {

// A cookies.txt is small: even thousands of cookies take a few megabytes.
inline constexpr std::size_t kMaxCookieFileBytes = std::size_t{64} << 20;

// Cookies asked for by host, once per host and run.
class CookieSource {
public:
    virtual ~CookieSource() = default;
    // The cookies that go to `host` (lower case): its own and those of the domains above it.
    // Called from the thread of the first request to the host; the store locks around it.
    virtual std::vector<Cookie> cookiesFor(const std::string& host) = 0;
};

// A cookies.txt read by the rule for files the user names (a regular file, at most
// kMaxCookieFileBytes); `failure` says why there are no cookies when it could not be.
struct CookieFileContent {
    std::vector<Cookie> cookies;
    ReadFailure failure = ReadFailure::None;
};
CookieFileContent loadCookieFile(const Text& path, std::int64_t now);

class CookieStore {
public:
    CookieStore(std::vector<Cookie> cookies, std::shared_ptr<CookieSource> source);

    // The Cookie header for a request to `address`; "" for none.
    std::string headerFor(std::string_view address);
    // The Set-Cookie headers of the response to `address`.
    void take(std::string_view address, const std::vector<std::string>& setCookies);

private:
    void askSourceFor(const std::string& host, std::int64_t now);

    std::mutex mutex_;
    CookieJar jar_;
    std::shared_ptr<CookieSource> source_;
    std::set<std::string> hostsAsked_;
};

struct HttpClientOptions;
// The store of a client's options: null when they name neither a file nor a source. A file that
// can't be read gives no cookies (the front ends check it first, to say so).
std::unique_ptr<CookieStore> makeCookieStore(const HttpClientOptions& options);

// Seconds since 1970, UTC: the cookies' clock.
std::int64_t cookieClockNow();

}  // namespace lansong
