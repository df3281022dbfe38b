// Servers that fail the way real ones do, for the tests of failures, reasons and retries: a
// port that refuses, a handler that stalls, a listener that resets connections, and handlers
// that fail a few times before they answer.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "support/fixture_server.h"

namespace lansong::testing {

// A port on 127.0.0.1 where nothing listens, so that a connection to it is refused.
int refusingPort();

// Sends the first bytes of a longer body, then nothing until released (or 3 s have passed).
class StallingHandler {
public:
    StallingHandler();
    void operator()(const httplib::Request& request, httplib::Response& response) const;
    void release() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Answers `failures` times with `status` and `headers` and an empty body, then with the
// response. Counts every request it answers.
FixtureHandler failingThen(int failures, int status, std::map<std::string, std::string> headers,
                           FixtureResponse response,
                           std::shared_ptr<std::atomic<int>> answered = nullptr);

// A listener of its own on 127.0.0.1 that breaks the first `resets` connections off with a
// TCP reset once the request has arrived, then answers every request with a 200 and `body`.
class ResettingServer {
public:
    ResettingServer(int resets, std::string body, std::string contentType = "text/html");
    ~ResettingServer();
    ResettingServer(const ResettingServer&) = delete;
    ResettingServer& operator=(const ResettingServer&) = delete;

    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    int connections() const { return connections_; }

private:
    void serve();

    int resets_;
    std::string body_;
    std::string contentType_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace lansong::testing
