// Cookies for a transport that has no cookie engine of its own: a Netscape cookies.txt read
// once, the cookies the sites set during the run, and the Cookie header a request carries.
// Times are seconds since 1970 (UTC), given by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lansong {

struct Cookie {
    std::string domain;  // lower case, without a leading dot
    bool includeSubdomains = false;
    std::string path = "/";
    bool secure = false;
    std::int64_t expires = 0;  // 0: for the session
    std::string name;
    std::string value;
};

// The cookies of a Netscape cookies.txt: seven tab-separated fields a line (domain, include
// subdomains, path, secure, expiry, name, value), `#HttpOnly_` before the domain allowed, other
// lines starting with # and blank lines skipped, like malformed ones. Cookies expired at `now`
// are left out; a later line replaces an earlier one of the same domain, path and name.
std::vector<Cookie> readCookieFile(std::string_view content, std::int64_t now);

// The most cookies one request carries, and the longest Cookie header: what servers take (and
// what libcurl sends at most); past either the rest stay out, shortest paths first.
inline constexpr std::size_t kMostCookiesSent = 150;
inline constexpr std::size_t kLongestCookieHeader = 8190;

// The cookies of a run, kept by domain, so that reading a file and finding a request's cookies
// take time in proportion to the cookies involved. Not safe for several threads at once: its
// owner locks.
class CookieJar {
public:
    CookieJar() = default;
    explicit CookieJar(std::vector<Cookie> cookies);

    // The value of the Cookie header for a request to `address` ("a=1; b=2", longer paths
    // first, then the older first), or "" when no cookie goes there.
    std::string headerFor(std::string_view address, std::int64_t now) const;

    // Takes one Set-Cookie header of the response to `address`: adds or replaces the cookie,
    // or removes it when it comes expired. One for another site, or secure over http, is ignored.
    void takeSetCookie(std::string_view address, std::string_view header, std::int64_t now);

    // Adds a cookie unless one of its domain, path and name is there already.
    void addIfAbsent(Cookie cookie, std::int64_t now);

    std::size_t size() const;

private:
    struct Entry {
        Cookie cookie;
        std::uint64_t order;  // when it was put in
    };
    using PathAndName = std::pair<std::string, std::string>;

    void put(Cookie cookie, std::int64_t now);

    std::unordered_map<std::string, std::map<PathAndName, Entry>> byDomain_;
    std::uint64_t nextOrder_ = 0;
};

// The host an http or https address names, in lower case, without a trailing dot; empty for
// anything else.
std::string cookieHostOf(std::string_view address);

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and its older forms) in seconds since 1970;
// -1 when it is not one.
std::int64_t httpDateSeconds(std::string_view text);

}  // namespace lansong
