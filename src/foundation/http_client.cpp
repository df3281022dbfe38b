#include "foundation/http_client.h"

#include <utility>

#include "foundation/http_transport.h"

namespace lansong {

struct HttpClient::Machinery {
    explicit Machinery(HttpClientOptions clientOptions)
        : options(clientOptions), transport(makeHttpTransport(std::move(clientOptions))) {}

    const HttpClientOptions options;
    const std::unique_ptr<HttpTransport> transport;
};

HttpClient::HttpClient(HttpClientOptions options)
    : machinery_(std::make_unique<Machinery>(std::move(options))) {}

HttpClient::~HttpClient() = default;

const HttpLimits& HttpClient::limits() const {
    return machinery_->options.limits;
}

HttpResponse HttpClient::fetch(const Text& address) {
    return fetch(address, limits());
}

HttpResponse HttpClient::fetch(const Text& address, const HttpLimits& limits) {
    return machinery_->transport->get(address, limits);
}

HttpResponse HttpClient::fetchInto(const Text& address, const BodySink& sink) {
    return machinery_->transport->getInto(address, limits(), sink);
}

Bytes httpGet(HttpClient& client, const Text& address) {
    HttpResponse response = client.fetch(address);
    if (!response.succeeded()) return Bytes();
    return std::move(response.body);
}

}  // namespace lansong
