// Cookies for a transport that has no cookie engine of its own: a Netscape cookies.txt read
// once, the cookies the sites set during the run, and the Cookie header a request carries.
// Times are seconds since 1970 (UTC), given by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// The cookies of a run. Not safe for several threads at once: its owner locks.
class CookieJar {
public:
    CookieJar() = default;
    explicit CookieJar(std::vector<Cookie> cookies);

    // The value of the Cookie header for a request to `address` ("a=1; b=2", longer paths
    // first), or "" when no cookie goes there.
    std::string headerFor(std::string_view address, std::int64_t now) const;

    // Takes one Set-Cookie header of the response to `address`: adds or replaces the cookie,
    // or removes it when it comes expired. One for another site, or secure over http, is ignored.
    void takeSetCookie(std::string_view address, std::string_view header, std::int64_t now);

    const std::vector<Cookie>& cookies() const { return cookies_; }

private:
    void put(Cookie cookie, std::int64_t now);

    std::vector<Cookie> cookies_;
};

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT" and its older forms) in seconds since 1970;
// -1 when it is not one.
std::int64_t httpDateSeconds(std::string_view text);

}  // namespace lansong
