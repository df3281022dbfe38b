// The HTTP client (see http_client.h): its tries again, its waits between requests to one host,
// the request address the transports send, and the observers it tells.
#include "foundation/http_client.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include "foundation/cookie_store.h"
#include "foundation/http_transport.h"
#include "foundation/redirect_follower.h"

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
        // An address that is neither http nor https has an empty host and is not paced.
        if (wait_.count() <= 0 || host.empty()) return;
        SteadyClock::time_point start;
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            SteadyClock::time_point& next = nextStart_[host];
            // With a wait of 500 ms, two threads arriving at 0 get the starts 0 and 500, and next
            // becomes 1000. A host seen for the first time has the clock's epoch here, so it
            // starts at once.
            start = std::max(SteadyClock::now(), next);
            next = start + wait_;
        }
        // Sleeps after the lock is released, so that threads bound for other hosts are not held
        // up.
        std::this_thread::sleep_until(start);
    }

    void afterRequest(const std::string& host) {
        if (wait_.count() <= 0 || host.empty()) return;
        const std::lock_guard<std::mutex> guard(mutex_);
        SteadyClock::time_point& next = nextStart_[host];
        // A request started at 0 that ends at 2000 moves next from 500 to 2500. The max keeps a
        // later start that another thread has reserved meanwhile.
        next = std::max(next, SteadyClock::now() + wait_);
    }

private:
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::map<std::string, SteadyClock::time_point> nextStart_;
};

// The paced hosts' turns: one request at a time to each, a random pause after each, and none at
// all once one answered with a wall (until the client is opened again).
class PageGate {
public:
    explicit PageGate(PagePace pace) : pace_(std::move(pace)), random_(std::random_device{}()) {}

    bool paces(const std::string& host) const {
        return !host.empty() &&
               std::find(pace_.hosts.begin(), pace_.hosts.end(), host) != pace_.hosts.end();
    }

    // Waits for the host's turn; false, with the wall that closed it, when it is closed.
    bool enter(const std::string& host, Wall& wall, std::string& wallAddress) {
        std::unique_lock<std::mutex> lock(mutex_);
        Host& state = hosts_[host];
        turnFree_.wait(lock, [&state] { return !state.busy || state.closedBy != Wall::none; });
        if (state.closedBy != Wall::none) {
            wall = state.closedBy;
            wallAddress = state.closedAt;
            return false;
        }
        state.busy = true;
        const SteadyClock::time_point start = state.next;
        lock.unlock();
        std::this_thread::sleep_until(start);
        lock.lock();
        if (state.closedBy != Wall::none) {
            state.busy = false;
            turnFree_.notify_all();
            wall = state.closedBy;
            wallAddress = state.closedAt;
            return false;
        }
        return true;
    }

    void leave(const std::string& host, Wall wall, const std::string& wallAddress) {
        const std::lock_guard<std::mutex> lock(mutex_);
        Host& state = hosts_[host];
        state.busy = false;
        state.next = SteadyClock::now() + pause();
        if (wall != Wall::none) close(state, wall, wallAddress);
        turnFree_.notify_all();
    }

    void close(const std::string& host, Wall wall, const std::string& wallAddress) {
        const std::lock_guard<std::mutex> lock(mutex_);
        close(hosts_[host], wall, wallAddress);
        turnFree_.notify_all();
    }

    void openAll() {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [host, state] : hosts_) state.closedBy = Wall::none;
    }

private:
    struct Host {
        bool busy = false;
        SteadyClock::time_point next{};
        Wall closedBy = Wall::none;
        std::string closedAt;
    };

    static void close(Host& state, Wall wall, const std::string& wallAddress) {
        if (state.closedBy != Wall::none) return;
        state.closedBy = wall;
        state.closedAt = wallAddress;
    }

    std::chrono::milliseconds pause() {
        const auto least = std::max<std::int64_t>(0, pace_.least.count());
        const auto most = std::max<std::int64_t>(least, pace_.most.count());
        return std::chrono::milliseconds(
            std::uniform_int_distribution<std::int64_t>(least, most)(random_));
    }

    const PagePace pace_;
    std::mutex mutex_;
    std::condition_variable turnFree_;
    std::map<std::string, Host> hosts_;
    std::mt19937_64 random_;
};

// The answer's first bytes a wall rule looks at.
constexpr std::size_t kWallHead = 64 * 1024;

// The prefix must be in lower case, since only the text's letters are folded.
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

// furtherTry counts from 1. Past the end of the list the last delay repeats: with delays of 1 s
// and 5 s, the third retry takes index min(2, 1) and waits 5 s.
std::chrono::milliseconds delayBefore(const RetryPolicy& policy, int furtherTry) {
    if (policy.delays.empty()) return std::chrono::milliseconds(0);
    const std::size_t at =
        std::min(static_cast<std::size_t>(furtherTry - 1), policy.delays.size() - 1);
    return policy.delays[at];
}

}  // namespace

struct HttpClient::Machinery {
    // The cookies are the client's own store, neither libcurl's (its loader takes quadratic time
    // in the cookies of one host) nor WinHTTP's, and the store asks a browser's profile per host.
    explicit Machinery(HttpClientOptions clientOptions)
        : options(std::move(clientOptions)),
          pacer(options.hostWait),
          gate(options.pagePace),
          userAgent(userAgentOf(options)),
          follower(makeHttpTransport(options), makeCookieStore(options), options.walls.redirect) {}

    // One try, told to the observer of requests when there is one: the address asked and the
    // answer it led to, never a header.
    HttpResponse tryOnce(const Text& address, const HttpLimits& limits,
                         const BodySink* sink) const {
        if (!options.onRequest) return follower.get(address, limits, sink);
        const auto start = SteadyClock::now();
        std::size_t bytes = 0;
        const BodySink counting = [&bytes, sink](const std::uint8_t* data, std::size_t length) {
            bytes += length;
            return (*sink)(data, length);
        };
        HttpResponse response =
            follower.get(address, limits, sink != nullptr ? &counting : nullptr);
        if (sink == nullptr) bytes = response.body.size();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
        options.onRequest(RequestNotice{address, response, bytes, took});
        return response;
    }

    const HttpClientOptions options;
    HostPacer pacer;
    PageGate gate;
    const std::string userAgent;
    const RedirectFollower follower;
};

HttpClient::HttpClient(HttpClientOptions options)
    : machinery_(std::make_unique<Machinery>(std::move(options))) {}

// Defined here, where Machinery is complete, because the unique_ptr needs its full type to delete
// it.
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

// Changes the limits only; the number of retries stays the client's.
HttpResponse HttpClient::fetch(const Text& address, const HttpLimits& limits) {
    FetchOptions options = fetchOptions();
    options.limits = limits;
    return fetch(address, options);
}

HttpResponse HttpClient::fetch(const Text& address, const FetchOptions& options) {
    return tryAsNeeded(address, options,
                       [this, &address, &options](std::string*) {
                           return machinery_->tryOnce(address, options.limits, nullptr);
                       },
                       {});
}

HttpResponse HttpClient::fetchInto(const Text& address, const FetchOptions& options,
                                   const BodySink& sink, const std::function<void()>& restart) {
    return tryAsNeeded(
        address, options,
        [this, &address, &options, &sink](std::string* head) {
            if (head == nullptr) return machinery_->tryOnce(address, options.limits, &sink);
            // The beginning is kept for the wall rules as it goes by.
            head->clear();
            const BodySink keeping = [&sink, head](const std::uint8_t* data, std::size_t length) {
                if (head->size() < kWallHead) {
                    head->append(reinterpret_cast<const char*>(data),
                                 std::min(length, kWallHead - head->size()));
                }
                return sink(data, length);
            };
            return machinery_->tryOnce(address, options.limits, &keeping);
        },
        restart);
}

void HttpClient::closeHost(const Text& address, Wall wall, const std::string& wallAddress) {
    const std::string host = hostOfAddress(address);
    if (machinery_->gate.paces(host)) machinery_->gate.close(host, wall, wallAddress);
}

void HttpClient::openHosts() {
    machinery_->gate.openAll();
}

const WallRules& HttpClient::wallRules() const {
    return machinery_->options.walls;
}

const std::string& HttpClient::userAgent() const {
    return machinery_->userAgent;
}

bool isSendableUserAgent(const std::string& agent) {
    constexpr std::size_t kMostBytes = 1024;
    if (agent.empty() || agent.size() > kMostBytes) return false;
    return std::all_of(agent.begin(), agent.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

std::string userAgentOf(const HttpClientOptions& options) {
    return options.userAgent.empty() ? "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"
                                     : options.userAgent;
}

HttpResponse HttpClient::tryAsNeeded(const Text& address, const FetchOptions& options,
                                     const Attempt& attempt,
                                     const std::function<void()>& beforeRetry) {
    const RetryPolicy& policy = machinery_->options.retry;
    const std::string host = hostOfAddress(address);
    PageGate& gate = machinery_->gate;
    const bool paced = gate.paces(host);
    const WallRules& walls = machinery_->options.walls;
    const auto tryOnce = [&] {
        HttpResponse made;
        if (paced && !gate.enter(host, made.wall, made.wallAddress)) {
            made.failure = FetchFailure::wall;
            made.error = "walled off: asked nothing more";
            return made;
        }
        machinery_->pacer.beforeRequest(host);
        std::string head;
        made = attempt(paced && walls.answer ? &head : nullptr);
        machinery_->pacer.afterRequest(host);
        if (paced && walls.answer && made.succeeded()) {
            const std::string_view seen =
                head.empty() ? std::string_view(reinterpret_cast<const char*>(made.body.data()),
                                                std::min(made.body.size(), kWallHead))
                             : std::string_view(head);
            const Wall wall = walls.answer(seen, made.contentType);
            if (wall != Wall::none) {
                made.transferred = false;
                made.failure = FetchFailure::wall;
                made.wall = wall;
                made.wallAddress = requestAddress(address);
                made.body.clear();
            }
        }
        if (paced)
            gate.leave(host, made.failure == FetchFailure::wall ? made.wall : Wall::none,
                       made.wallAddress);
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

// Failure and an empty body both come back as empty Bytes; call fetch to tell them apart.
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
            // Other statuses, such as 404, are final and end the tries.
            static constexpr long kPassing[] = {408, 429, 500, 502, 503, 504};
            return std::find(std::begin(kPassing), std::end(kPassing), response.status) !=
                   std::end(kPassing);
        }
        default:
            return false;
    }
}

// The result is the pacer's key, so letter case, user part and port are dropped: two ports of one
// host share their spacing.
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
    // Cuts at the last "@", so one inside the user part does not end up in the host.
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        // An IPv6 address keeps its brackets, and its colons are not taken for a port. With no
        // "]", npos + 1 is 0 and the host is empty.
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
    // The fragment is not sent. Without a "#", find gives npos and the whole address is kept.
    const Text sent = address.substr(0, address.find('#'));
    std::string out;
    out.reserve(sent.size());
    for (const char c : sent) {
        const auto byte = static_cast<unsigned char>(c);
        // Escapes controls, the space and bytes from 0x7F up, so a space becomes "%20". "%" itself
        // passes through, which keeps escapes already in the address from being escaped twice.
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
