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
};

std::unique_ptr<HttpTransport> makeHttpTransport(HttpClientOptions options);

}  // namespace lansong
