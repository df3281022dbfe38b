// The platform's part of the HTTP client: one GET, as the client describes it. The client
// above it is the same on every platform.
#pragma once

#include <memory>
#include <string>

#include "foundation/http_client.h"

namespace lansong {

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // Safe to call from several threads at once.
    virtual HttpResponse get(const Text& address, const HttpLimits& limits) = 0;
    // The body to `sink` as it arrives. A transport that can't stream gets it whole first.
    virtual HttpResponse getInto(const Text& address, const HttpLimits& limits,
                                 const BodySink& sink) {
        HttpResponse response = get(address, limits);
        if (response.transferred && !response.body.empty() &&
            !sink(response.body.data(), response.body.size())) {
            response.transferred = false;
            response.error = "the body could not be written";
        }
        response.body.clear();
        return response;
    }
};

std::unique_ptr<HttpTransport> makeHttpTransport(HttpClientOptions options);

// The User-Agent the options say, or the old browser's by default.
std::string userAgentOf(const HttpClientOptions& options);

// The address as it goes out: without its fragment, and with the bytes outside printable ASCII
// percent-encoded, so GBK or spaces in an address still make a URL that the parser accepts.
std::string requestAddress(const Text& address);

}  // namespace lansong
