/*
 * Produces failures on real loopback sockets and through fixture handlers. The socket helpers bind
 * a port that the system picks, and serve both the refusing port and the resetting server. That
 * server runs its own thread, which takes connections one by one, reads the request, then resets
 * or answers. The stalling and failing handlers run inside a fixture server instead, and keep
 * their state in shared pointers so that copies of a handler act as one.
 */
#include "support/failing_servers.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace lansong::testing {
namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Binding to port 0 lets the system choose, and portOf() reads the choice back. The caller owns
// the descriptor.
int boundSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in address = loopback(0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot bind to 127.0.0.1");
    }
    return fd;
}

int portOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Reads until the end of the request's headers, the peer's end, or a second has passed.
void readRequest(int fd) {
    std::string received;
    while (received.find("\r\n\r\n") == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        // The second applies to each wait, so every piece that arrives starts a new one. A
        // time-out and an error both end the reading quietly.
        if (::poll(&ready, 1, 1000) <= 0) return;
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}

void writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // A write may take only part of the data, so the loop goes on from what was accepted.
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put <= 0) return;
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

int refusingPort() {
    // The system gives a free port; once the socket is closed nothing listens there.
    const int fd = boundSocket();
    const int port = portOf(fd);
    ::close(fd);
    return port;
}

// Shared by the copies of a handler and by the content providers they install, so release() on one
// copy reaches a response already under way.
struct StallingHandler::State {
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
};

StallingHandler::StallingHandler() : state_(std::make_shared<State>()) {}

void StallingHandler::operator()(const httplib::Request&, httplib::Response& response) const {
    response.set_content_provider(
        1000, "image/jpeg",
        [state = state_](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // Four of the 1000 bytes announced go out at once; the next call comes with offset 4
            // and stalls.
            if (offset == 0) return sink.write("\xFF\xD8\xFF\xE0", 4);
            std::unique_lock<std::mutex> lock(state->mutex);
            // The flag is checked before waiting, so a release that came earlier isn't missed.
            // Returning false then breaks the body off short of its announced length.
            state->released.wait_for(lock, std::chrono::seconds(3),
                                     [&state] { return state->done; });
            return false;
        });
}

void StallingHandler::release() const {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
    state_->released.notify_all();
}

FixtureHandler failingThen(int failures, int status, std::map<std::string, std::string> headers,
                           FixtureResponse response, std::shared_ptr<std::atomic<int>> answered) {
    if (!answered) answered = std::make_shared<std::atomic<int>>(0);
    return [=](const httplib::Request&, httplib::Response& out) {
        // The counter's old value decides: with 2 failures, the requests that read 0 and 1 fail
        // and the one that reads 2 gets the response. The atomic step gives simultaneous requests
        // different numbers.
        if ((*answered)++ < failures) {
            out.status = status;
            for (const auto& [name, value] : headers) out.set_header(name, value);
            return;
        }
        out.status = response.status;
        for (const auto& [name, value] : response.headers) out.set_header(name, value);
        out.set_content(response.body, response.contentType);
    };
}

ResettingServer::ResettingServer(int resets, std::string body, std::string contentType)
    : resets_(resets), body_(std::move(body)), contentType_(std::move(contentType)) {
    listener_ = boundSocket();
    port_ = portOf(listener_);
    if (::listen(listener_, 16) != 0) throw std::runtime_error("cannot listen");
    // Started last, because serve() uses the listener and the other members at once.
    thread_ = std::thread([this] { serve(); });
}

ResettingServer::~ResettingServer() {
    // The thread must end before its listener is closed; it sees the flag once the connection in
    // hand is finished.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string ResettingServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void ResettingServer::serve() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        // The short wait lets the loop look at stopping_ again even when no client connects.
        if (::poll(&ready, 1, 50) <= 0) continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        readRequest(fd);
        // Counted once the request has been read, whether it is then reset or answered; with 2
        // resets the third connection gets the 200.
        if (connections_++ < resets_) {
            // Closing with a zero linger time sends a reset in place of the orderly end.
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        } else {
            writeAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: " + contentType_ +
                             "\r\nContent-Length: " + std::to_string(body_.size()) + "\r\n\r\n" +
                             body_);
        }
        ::close(fd);
    }
}

}  // namespace lansong::testing
