// The HTTP client of a program: one object that owns the transfer machinery (idle connections,
// shared DNS answers and TLS sessions, default limits, trusted certificates, cookies) and the
// rules around the transfers (tries again after a passing failure, waits between two requests
// to one host). Each front end builds one and hands it to its session; tests and benchmarks
// build their own. Nothing of it is process-wide. Safe to use from any thread; each fetch runs
// on the calling thread.
//
// The request is "GET" of path and query with HTTP/1.0, the old browser user agent and
// "Accept: */*"; redirects are followed; https uses the system's certificate store. The proxy
// variables (http_proxy, https_proxy, no_proxy) apply.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

class CookieSource;
struct RequestNotice;

struct HttpLimits {
    long connectTimeoutMs = 30000;
    // A transfer slower than stallBytesPerSecond for stallSeconds is given up.
    long stallSeconds = 60;
    long stallBytesPerSecond = 100;
    // The whole transfer, redirects included: a server that drips just above the stall limit
    // is cut off here.
    long totalDeadlineSeconds = 600;
    std::size_t maxBodyBytes = std::size_t{256} << 20;
};

// Failures that may pass (a connection that failed or broke, a time-out, HTTP 408, 429, 500,
// 502, 503, 504) are tried again; any other is final at once.
struct RetryPolicy {
    int retries = 2;  // further tries after the first
    // The wait before the first further try, the second, ...; the last one repeats.
    std::vector<std::chrono::milliseconds> delays{std::chrono::seconds(1), std::chrono::seconds(3)};
    // A server's Retry-After up to this is waited for; a longer one makes the failure final.
    std::chrono::milliseconds longestRetryAfter{std::chrono::seconds(30)};
};

// A wall the shop sites put before a program: a login, or a check a person passes in a browser.
// Which answers are walls is the sites' knowledge; the client is told by WallRules.
enum class Wall { none, login, verification };

struct WallRules {
    // A redirect's target, as the client is about to follow it: a wall is not followed.
    std::function<Wall(const std::string& location)> redirect;
    // The beginning of a whole answer from a paced host, and its content type.
    std::function<Wall(std::string_view head, const std::string& contentType)> answer;
};

// The hosts a person's browser visits page by page (the sites' item pages and their data): a
// program that asks them faster is walled off. Requests to them go one at a time, with a pause
// between the end of one and the start of the next; once one answers with a wall, the host is
// asked nothing more until the client is opened again.
struct PagePace {
    std::vector<std::string> hosts;  // lower case, as hostOfAddress gives them
    std::chrono::milliseconds least{1000};
    std::chrono::milliseconds most{3000};  // the pause is random between the two
};

struct HttpClientOptions {
    HttpLimits limits;  // for fetches that name none of their own
    RetryPolicy retry;
    // The least time between the end of one request to a host and the start of the next one
    // to the same host; 0 for none.
    std::chrono::milliseconds hostWait{0};
    // A Netscape cookies.txt (native path) whose cookies go to the hosts they name; it is read
    // once (as a file the user names, see cookie_store.h) and never written.
    std::string cookieFile;
    // Cookies asked for each host as the client first reaches it (a browser's login), beside
    // those of the file. With neither, no cookie is sent or kept at all.
    std::shared_ptr<CookieSource> cookieSource;
    // The certificates to trust (native path, PEM), in place of the system's bundle, as curl's
    // --cacert: with libcurl the system's certificate folder still applies, with WinHTTP the
    // file alone; empty for the system's store. Read once, at the first https connection.
    std::string caFile;
    // Told after each request the client makes, each try of a fetch on its own, on the thread
    // that made it: for a log of what was asked and answered. Empty: none.
    std::function<void(const RequestNotice&)> onRequest;
    WallRules walls;
    PagePace pagePace;
    // The User-Agent sent; empty for the old browser's one.
    std::string userAgent;
};

// The certificate file that the environment names for the system's bundle, as curl's tool
// takes it: CURL_CA_BUNDLE, else SSL_CERT_FILE; empty for none, and on Windows, where WinHTTP
// keeps the system's store.
std::string environmentCaFile();

// Whether a User-Agent can go out as it is: 1 to 1024 bytes of printable ASCII, so nothing of
// it ends the header or begins another.
bool isSendableUserAgent(const std::string& agent);

// Why a fetch brought no good body.
enum class FetchFailure {
    none,           // a final 2xx response arrived whole
    notHttp,        // not an http or https address; nothing was sent
    httpStatus,     // a whole response, but its final status is outside 200-299
    nameNotFound,   // the host name did not resolve
    refused,        // the host refused the connection
    connectFailed,  // no connection for another reason (unreachable, ...)
    timedOut,       // connecting took too long, or the transfer stalled
    reset,          // the connection broke before the response was whole
    tooLarge,       // the body is over the size cap
    tls,            // the secure connection failed (handshake, no usable certificate file)
    // The server's certificate was refused:
    certificateUntrusted,     // no chain to a trusted certificate
    certificateNameMismatch,  // for another host name
    certificateExpired,       // past its end date
    wall,                     // a login or verification wall (the response's wall says which)
    other,                    // anything else; the response's error says what
};

struct HttpResponse {
    bool transferred = false;  // a response arrived whole
    long status = 0;           // the final status, after redirects
    Bytes body;                // as received, whatever the status
    // A transport sets it for a transfer that did not complete; the client marks a whole
    // response of another status than 2xx as httpStatus.
    FetchFailure failure = FetchFailure::none;
    std::string error;            // the transport's words for the failure
    long retryAfterSeconds = -1;  // the server's Retry-After, when it sent one
    int tries = 0;                // requests the client made for this answer
    std::string contentType;      // the final answer's Content-Type as sent; empty when none
    Wall wall = Wall::none;       // with FetchFailure::wall: which
    std::string wallAddress;      // and the address a person opens to pass it

    // A whole response with a final status of 200-299.
    bool succeeded() const { return transferred && status >= 200 && status <= 299; }
};

// One request and its answer, as HttpClientOptions::onRequest is told it. No header is told:
// cookies and other secrets stay out of any log.
struct RequestNotice {
    const Text& address;
    const HttpResponse& response;  // its status, or why it failed (a transport's failure)
    std::size_t bodyBytes;         // of the body that arrived, streamed or kept
    std::chrono::milliseconds took;
};

// Where a streamed body goes, piece by piece; false stops the transfer (a failed write).
using BodySink = std::function<bool(const std::uint8_t* data, std::size_t length)>;
// Told before the client waits to try an address again.
struct RetryNotice {
    const Text& address;
    int nextTry;  // 2 for the first try again
    std::chrono::milliseconds delay;
    const HttpResponse& failed;  // what the last try brought
};
using RetryObserver = std::function<void(const RetryNotice&)>;

struct FetchOptions {
    HttpLimits limits;
    int retries = 0;
    RetryObserver onRetry;  // may be empty
    // A first try already made elsewhere (fetched ahead) that failed: the fetch goes on from it
    // as if it had made it, waits and all.
    const HttpResponse* firstTry = nullptr;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpLimits& limits() const;
    // The client's limits and number of further tries, without an observer.
    FetchOptions fetchOptions() const;

    // The full outcome of a GET, tried again as the client's policy says. No traffic for an
    // empty address or one that is not http(s).
    HttpResponse fetch(const Text& address);
    HttpResponse fetch(const Text& address, const HttpLimits& limits);
    // The same, with the body handed to `sink` as it arrives instead of kept in the response:
    // what memory holds stays small whatever the body's size. The sink may have taken a part of
    // a body that then failed: `restart` is told before each further try, and the caller
    // throws away what a failed answer left.
    HttpResponse fetchInto(const Text& address, const FetchOptions& options, const BodySink& sink,
                           const std::function<void()>& restart);
    HttpResponse fetch(const Text& address, const FetchOptions& options);

    // A wall was met on `address`'s host: a paced host is asked nothing more (what waits for it
    // fails as walled off) until the client is opened again.
    void closeHost(const Text& address, Wall wall, const std::string& wallAddress);
    // Every host open again (a job starts, the user passed the wall).
    void openHosts();
    // The client's wall rules (the sites'), for answers read outside it.
    const WallRules& wallRules() const;
    // The User-Agent the client sends.
    const std::string& userAgent() const;

private:
    // One try after another, as the policy says, each made by `attempt`, which keeps the
    // beginning of a streamed body in `head` when it is not null.
    using Attempt = std::function<HttpResponse(std::string* head)>;
    HttpResponse tryAsNeeded(const Text& address, const FetchOptions& options,
                             const Attempt& attempt, const std::function<void()>& beforeRetry);

    struct Machinery;
    std::unique_ptr<Machinery> machinery_;
};

// The body of a final 2xx response; empty Bytes for any failure or other status.
Bytes httpGet(HttpClient& client, const Text& address);

// Whether a failure may pass, so that trying again makes sense.
bool isPassingFailure(const HttpResponse& response);

// The host an address names, in lower case, without user, port or path; empty for an address
// that is not http or https.
std::string hostOfAddress(const Text& address);

}  // namespace lansong
