// The platform's part of the HTTP client: one GET and its answer, as the client describes it.
// A transport never follows a redirect: it tells where one leads and what it sets, and the
// client above it (redirect_follower.h) is the same on every platform.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/http_client.h"

namespace lansong {

struct HttpHopRequest {
    std::string url;  // http or https, as requestAddress makes it
    HttpLimits limits;
    // Of the whole fetch, redirects included; time_point::max() for none.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    std::string cookieHeader;        // the Cookie header's value; empty for none
    bool keepsSetCookies = false;    // whether the answer's Set-Cookie headers are wanted
    const BodySink* sink = nullptr;  // the body piece by piece; null: kept in the response
};

struct HttpHop {
    // Its status, body (unless it went to the sink), content type and Retry-After, or why it
    // failed. The body of a redirect that is followed (isFollowedRedirect) goes nowhere.
    HttpResponse response;
    std::string location;                 // the Location header as sent; empty when none
    std::vector<std::string> setCookies;  // each Set-Cookie's value, when they were wanted
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Safe to call from several threads at once.
    virtual HttpHop send(const HttpHopRequest& request) = 0;
};

std::unique_ptr<HttpTransport> makeHttpTransport(const HttpClientOptions& options);

// Whether an answer is a redirect the client follows, so that its body is no part of the answer.
bool isFollowedRedirect(long status, std::string_view location);

// The User-Agent the options say, or the old browser's by default.
std::string userAgentOf(const HttpClientOptions& options);

// The address as it goes out: without its fragment, and with the bytes outside printable ASCII
// percent-encoded, so GBK or spaces in an address still make a URL that the parser accepts.
std::string requestAddress(const Text& address);

}  // namespace lansong
