#include "foundation/http_client.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/http_transport.h"
#include "foundation/observed_transport.h"

namespace lansong {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Spaces the requests to each host by the client's wait: a request reserves its start under
// the lock, so fetches on several threads keep the distance too, and its end pushes the next
// start further when the transfer took long.
class HostPacer {
public:
    explicit HostPacer(std::chrono::milliseconds wait) : wait_(wait) {}

    void beforeRequest(const std::string& host) {
        if (wait_.count() <= 0 || host.empty()) return;
        SteadyClock::time_point start;
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            SteadyClock::time_point& next = nextStart_[host];
            start = std::max(SteadyClock::now(), next);
            next = start + wait_;
        }
        std::this_thread::sleep_until(start);
    }

    void afterRequest(const std::string& host) {
        if (wait_.count() <= 0 || host.empty()) return;
        const std::lock_guard<std::mutex> guard(mutex_);
        SteadyClock::time_point& next = nextStart_[host];
        next = std::max(next, SteadyClock::now() + wait_);
    }

private:
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::map<std::string, SteadyClock::time_point> nextStart_;
};

bool startsWithNoCase(const Text& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) return false;
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

std::chrono::milliseconds delayBefore(const RetryPolicy& policy, int furtherTry) {
    if (policy.delays.empty()) return std::chrono::milliseconds(0);
    const std::size_t at =
        std::min(static_cast<std::size_t>(furtherTry - 1), policy.delays.size() - 1);
    return policy.delays[at];
}

}  // namespace

struct HttpClient::Machinery {
    explicit Machinery(HttpClientOptions clientOptions)
        : options(clientOptions),
          pacer(clientOptions.hostWait),
          transport(
              observedTransport(makeHttpTransport(std::move(clientOptions)), options.onRequest)) {}

    const HttpClientOptions options;
    HostPacer pacer;
    const std::unique_ptr<HttpTransport> transport;
};

HttpClient::HttpClient(HttpClientOptions options)
    : machinery_(std::make_unique<Machinery>(std::move(options))) {}

HttpClient::~HttpClient() = default;

const HttpLimits& HttpClient::limits() const {
    return machinery_->options.limits;
}

FetchOptions HttpClient::fetchOptions() const {
    FetchOptions options;
    options.limits = machinery_->options.limits;
    options.retries = std::max(0, machinery_->options.retry.retries);
    return options;
}

HttpResponse HttpClient::fetch(const Text& address) {
    return fetch(address, fetchOptions());
}

HttpResponse HttpClient::fetch(const Text& address, const HttpLimits& limits) {
    FetchOptions options = fetchOptions();
    options.limits = limits;
    return fetch(address, options);
}

HttpResponse HttpClient::fetch(const Text& address, const FetchOptions& options) {
    return tryAsNeeded(
        address, options,
        [this, &address, &options] { return machinery_->transport->get(address, options.limits); },
        {});
}

HttpResponse HttpClient::fetchInto(const Text& address, const FetchOptions& options,
                                   const BodySink& sink, const std::function<void()>& restart) {
    return tryAsNeeded(
        address, options,
        [this, &address, &options, &sink] {
            return machinery_->transport->getInto(address, options.limits, sink);
        },
        restart);
}

HttpResponse HttpClient::tryAsNeeded(const Text& address, const FetchOptions& options,
                                     const std::function<HttpResponse()>& attempt,
                                     const std::function<void()>& beforeRetry) {
    const RetryPolicy& policy = machinery_->options.retry;
    const std::string host = hostOfAddress(address);
    const auto tryOnce = [&] {
        machinery_->pacer.beforeRequest(host);
        HttpResponse made = attempt();
        machinery_->pacer.afterRequest(host);
        return made;
    };
    HttpResponse response = options.firstTry != nullptr ? *options.firstTry : tryOnce();
    for (int tryNumber = 1;; ++tryNumber) {
        if (response.transferred && !response.succeeded()) {
            response.failure = FetchFailure::httpStatus;
        }
        response.tries = tryNumber;
        if (response.succeeded() || tryNumber > options.retries || !isPassingFailure(response)) {
            return response;
        }
        std::chrono::milliseconds delay = delayBefore(policy, tryNumber);
        if (response.retryAfterSeconds >= 0) {
            const std::chrono::milliseconds asked =
                std::chrono::seconds(response.retryAfterSeconds);
            if (asked > policy.longestRetryAfter) return response;
            delay = std::max(delay, asked);
        }
        if (options.onRetry) options.onRetry(RetryNotice{address, tryNumber + 1, delay, response});
        std::this_thread::sleep_for(delay);
        if (beforeRetry) beforeRetry();
        response = tryOnce();
    }
}

Bytes httpGet(HttpClient& client, const Text& address) {
    HttpResponse response = client.fetch(address);
    if (!response.succeeded()) return Bytes();
    return std::move(response.body);
}

bool isPassingFailure(const HttpResponse& response) {
    switch (response.failure) {
        case FetchFailure::refused:
        case FetchFailure::connectFailed:
        case FetchFailure::timedOut:
        case FetchFailure::reset:
            return true;
        case FetchFailure::httpStatus: {
            static constexpr long kPassing[] = {408, 429, 500, 502, 503, 504};
            return std::find(std::begin(kPassing), std::end(kPassing), response.status) !=
                   std::end(kPassing);
        }
        default:
            return false;
    }
}

std::string hostOfAddress(const Text& address) {
    std::size_t start = 0;
    if (startsWithNoCase(address, "http://")) {
        start = 7;
    } else if (startsWithNoCase(address, "https://")) {
        start = 8;
    } else {
        return std::string();
    }
    std::size_t end = address.find_first_of("/?#\\", start);
    if (end == Text::npos) end = address.size();
    std::string authority = address.substr(start, end - start);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        host = authority.substr(0, authority.find(']') + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return host;
}

std::string requestAddress(const Text& address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const Text sent = address.substr(0, address.find('#'));
    std::string out;
    out.reserve(sent.size());
    for (const char c : sent) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace lansong
