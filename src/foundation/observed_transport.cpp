#include "foundation/observed_transport.h"

#include <chrono>
#include <utility>

namespace lansong {
namespace {

class ObservedTransport final : public HttpTransport {
public:
    ObservedTransport(std::unique_ptr<HttpTransport> inner,
                      std::function<void(const RequestNotice&)> observer)
        : inner_(std::move(inner)), observer_(std::move(observer)) {}

    HttpResponse get(const Text& address, const HttpLimits& limits) override {
        const auto start = std::chrono::steady_clock::now();
        HttpResponse response = inner_->get(address, limits);
        tell(address, response, response.body.size(), start);
        return response;
    }

    HttpResponse getInto(const Text& address, const HttpLimits& limits,
                         const BodySink& sink) override {
        const auto start = std::chrono::steady_clock::now();
        std::size_t bytes = 0;
        HttpResponse response =
            inner_->getInto(address, limits, [&](const std::uint8_t* data, std::size_t length) {
                bytes += length;
                return sink(data, length);
            });
        tell(address, response, bytes, start);
        return response;
    }

private:
    void tell(const Text& address, const HttpResponse& response, std::size_t bytes,
              std::chrono::steady_clock::time_point start) const {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        observer_(RequestNotice{address, response, bytes, took});
    }

    std::unique_ptr<HttpTransport> inner_;
    std::function<void(const RequestNotice&)> observer_;
};

}  // namespace

std::unique_ptr<HttpTransport> observedTransport(
    std::unique_ptr<HttpTransport> transport,
    const std::function<void(const RequestNotice&)>& observer) {
    if (!observer) return transport;
    return std::make_unique<ObservedTransport>(std::move(transport), observer);
}

}  // namespace lansong
