// A transport that tells an observer of each request it makes and what came back (lansong-cli
// -v), around the platform's own.
#pragma once

#include <functional>
#include <memory>

#include "foundation/http_transport.h"

namespace lansong {

// `transport` itself when there is no observer.
std::unique_ptr<HttpTransport> observedTransport(
    std::unique_ptr<HttpTransport> transport,
    const std::function<void(const RequestNotice&)>& observer);

}  // namespace lansong
