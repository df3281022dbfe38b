// A loopback HTTP (or HTTPS) server inside the test process. It serves fixtures by path and
// records every request it receives, so tests assert what was asked as well as what was saved.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace lansong::testing {

struct TestCertificate;

struct RecordedRequest {
    std::string method;
    std::string target;       // the request target as sent: path and query, percent-encoding kept
    std::string path;         // the target without the query, as sent
    std::string decodedPath;  // `path` percent-decoded (what fixtures are matched against too)
    std::string query;        // raw, without "?"; empty when there was none
    std::string version;      // "HTTP/1.0" or "HTTP/1.1"
    std::multimap<std::string, std::string> headers;

    // The value of a header (case-insensitive name), empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct FixtureResponse {
    int status = 200;
    std::string contentType = "text/html; charset=gbk";
    std::string body;
    std::map<std::string, std::string> headers;
};

using FixtureHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

class FixtureServer {
public:
    enum class Scheme { Http, Https };

    // Starts listening on 127.0.0.1 at a free port; ready when the constructor returns.
    // For Https, the server uses the certificate of test_certificate.h.
    explicit FixtureServer(Scheme scheme = Scheme::Http);
    // An https server that sends `certificate`'s chain.
    explicit FixtureServer(const TestCertificate& certificate);
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    // Serves `response` for GET of exactly `path` (the query is ignored when matching). A path
    // matches a request whose path is the same as sent or once percent-decoded; anything else
    // gets a 404 with a small HTML body.
    void serve(const std::string& path, FixtureResponse response);
    // Without a content type, one by the path's ending, as a web server gives it: a picture's or
    // a video's, text/css, else a GBK page.
    void serve(const std::string& path, std::string body, std::string contentType = {});
    // Answers with a redirect to `target` (a path on this server or a full address).
    void redirect(const std::string& path, const std::string& target, int status = 302);
    // Full control over the answer for `path`.
    void handle(const std::string& path, FixtureHandler handler);

    // "http://127.0.0.1:PORT" + path (or https).
    std::string url(const std::string& path) const;
    int port() const;

    std::vector<RecordedRequest> requests() const;
    // How many requests asked for `path` (as sent or decoded).
    int requestCount(const std::string& path) const;
    void clearRequests();

private:
    FixtureServer(Scheme scheme, const TestCertificate* certificate);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lansong::testing
