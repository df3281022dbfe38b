#include "support/fixture_server.h"

#include <httplib.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/test_certificate.h"

namespace lansong::testing {
namespace {

constexpr char kNotFoundBody[] =
    "<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>";

// Headers that cpp-httplib adds to a request itself; they never came over the wire.
bool isAddedByServer(const std::string& name) {
    for (const char* added : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
        if (name == added) return true;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Tests on a machine with a proxy configured must still talk to the loopback server directly.
void bypassProxiesForLoopback() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    });
}

bool asks(const RecordedRequest& request, const std::string& path) {
    return request.path == path || request.decodedPath == path;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (::strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& entry : headers) {
        if (::strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

struct FixtureServer::Impl {
    Scheme scheme = Scheme::Http;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> loopEnded{false};
    socket_t listeningSocket = INVALID_SOCKET;

    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    std::map<std::string, FixtureHandler> handlers;

    void answer(const httplib::Request& request, httplib::Response& response);
};

void FixtureServer::Impl::answer(const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record;
    record.method = request.method;
    record.target = request.target;
    const std::size_t question = record.target.find('?');
    record.path = record.target.substr(0, question);
    if (question != std::string::npos) record.query = record.target.substr(question + 1);
    record.decodedPath = percentDecoded(record.path);
    record.version = request.version;
    for (const auto& [name, value] : request.headers) {
        if (!isAddedByServer(name)) record.headers.emplace(name, value);
    }

    FixtureHandler handler;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        auto found = handlers.find(record.path);
        if (found == handlers.end()) found = handlers.find(record.decodedPath);
        if (found != handlers.end()) handler = found->second;
        requests.push_back(std::move(record));
    }
    // Called outside the lock: a handler may stall on purpose.
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content(kNotFoundBody, "text/html");
    }
}

FixtureServer::FixtureServer(Scheme scheme)
    : FixtureServer(scheme, scheme == Scheme::Https ? &testCertificate() : nullptr) {}

FixtureServer::FixtureServer(const TestCertificate& certificate)
    : FixtureServer(Scheme::Https, &certificate) {}

FixtureServer::FixtureServer(Scheme scheme, const TestCertificate* certificate)
    : impl_(std::make_unique<Impl>()) {
    bypassProxiesForLoopback();
    impl_->scheme = scheme;
    if (certificate != nullptr) {
        impl_->server = std::make_unique<httplib::SSLServer>(certificate->chainFile.c_str(),
                                                             certificate->privateKeyFile.c_str());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *impl_->server;
    if (!server.is_valid()) throw std::runtime_error("fixture server: invalid set-up");

    // One request per connection: an idle kept-alive connection would hold a worker and delay
    // the stop by the keep-alive time-out.
    server.set_keep_alive_max_count(1);
    // Headers and body go out in separate writes; without this each answer waits for the
    // client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    // Room for the tests that fetch from several threads while one handler stalls.
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.Get(R"([\s\S]*)",
               [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
                   impl->answer(request, response);
               });

    server.set_socket_options([impl = impl_.get()](socket_t socket) {
        httplib::default_socket_options(socket);
        impl->listeningSocket = socket;
    });
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("fixture server: can't bind 127.0.0.1");
    // The library listens with a backlog of 5: more clients connecting at once lose their SYN
    // and wait a second for its retransmission. Listening again only widens the queue.
    ::listen(impl_->listeningSocket, SOMAXCONN);
    // The socket listens from here on; connections wait in its backlog until the loop runs.
    impl_->thread = std::thread([&server, impl = impl_.get()] {
        server.listen_after_bind();
        impl->loopEnded = true;
    });
    // Waiting for the loop to run keeps an early stop() from racing its start.
    while (!server.is_running() && !impl_->loopEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (impl_->loopEnded) {
        impl_->thread.join();
        throw std::runtime_error("fixture server: the accept loop did not start");
    }
    // The library sets up state its threads share while it serves its first request, in code
    // ThreadSanitizer does not see; served and answered here, before any test's request, that
    // is ordered before them. It is not among the requests recorded.
    httplib::Client first(url(""));
    first.enable_server_certificate_verification(false);
    static_cast<void>(first.Get("/"));
    clearRequests();
}

FixtureServer::~FixtureServer() {
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

void FixtureServer::serve(const std::string& path, FixtureResponse response) {
    handle(path, [response = std::move(response)](const httplib::Request&, httplib::Response& out) {
        out.status = response.status;
        for (const auto& [name, value] : response.headers) out.set_header(name, value);
        out.set_content(response.body, response.contentType);
    });
}

namespace {

std::string contentTypeOfPath(const std::string& path) {
    const std::string name = path.substr(0, path.find('?'));
    const std::size_t dot = name.rfind('.');
    std::string ending = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : ending) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    static const std::map<std::string, std::string> kTypes = {
        {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},
        {".png", "image/png"},   {".gif", "image/gif"},
        {".webp", "image/webp"}, {".mp4", "video/mp4"},
        {".css", "text/css"},    {".tbi", "application/octet-stream"},
    };
    const auto found = kTypes.find(ending);
    return found == kTypes.end() ? "text/html; charset=gbk" : found->second;
}

}  // namespace

void FixtureServer::serve(const std::string& path, std::string body, std::string contentType) {
    FixtureResponse response;
    response.body = std::move(body);
    response.contentType = contentType.empty() ? contentTypeOfPath(path) : std::move(contentType);
    serve(path, std::move(response));
}

void FixtureServer::redirect(const std::string& path, const std::string& target, int status) {
    handle(path, [target, status](const httplib::Request&, httplib::Response& out) {
        out.set_redirect(target, status);
    });
}

void FixtureServer::handle(const std::string& path, FixtureHandler handler) {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->handlers[path] = std::move(handler);
}

std::string FixtureServer::url(const std::string& path) const {
    return std::string(impl_->scheme == Scheme::Https ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(impl_->port) + path;
}

int FixtureServer::port() const {
    return impl_->port;
}

std::vector<RecordedRequest> FixtureServer::requests() const {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests;
}

int FixtureServer::requestCount(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    int count = 0;
    for (const RecordedRequest& request : impl_->requests) {
        if (asks(request, path)) ++count;
    }
    return count;
}

void FixtureServer::clearRequests() {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.clear();
}

}  // namespace lansong::testing
