// Redirects, followed the same way on every platform over a transport that makes one request at
// a time: each hop's address is its Location made whole, each hop carries the cookies of its own
// address and those set on the way are kept, a redirect to a wall is not followed, and ten are
// followed at most. Only the last answer's body is the fetch's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/http_transport.h"

namespace lansong {

class CookieStore;

class RedirectFollower {
public:
    // Without `cookies` no cookie is sent or kept; without `wallOfRedirect` every redirect is
    // followed.
    RedirectFollower(std::unique_ptr<HttpTransport> transport, std::unique_ptr<CookieStore> cookies,
                     std::function<Wall(const std::string& location)> wallOfRedirect);
    ~RedirectFollower();
    RedirectFollower(const RedirectFollower&) = delete;
    RedirectFollower& operator=(const RedirectFollower&) = delete;

    // One try of a fetch, from `address` to the answer that is not followed. Its body is kept in
    // the response, or handed to `sink` when there is one. Safe to call from several threads.
    HttpResponse get(const Text& address, const HttpLimits& limits, const BodySink* sink) const;

private:
    const std::unique_ptr<HttpTransport> transport_;
    const std::unique_ptr<CookieStore> cookies_;
    const std::function<Wall(const std::string&)> wallOfRedirect_;
};

// Where a redirect leads: `location` made whole against `from` (an absolute address), as a
// request address (requestAddress); empty when the Location is empty.
std::string redirectTarget(const std::string& from, std::string_view location);

}  // namespace lansong
