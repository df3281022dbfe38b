// The platform's part of the HTTP client: one GET, as the client describes it. The client
// above it is the same on every platform.
#pragma once

#include <memory>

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

}  // namespace lansong
