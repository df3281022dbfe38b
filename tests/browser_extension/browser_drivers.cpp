#include "browser_drivers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

namespace lansong::testing {
namespace {

constexpr auto kAnswerLimit = std::chrono::seconds(60);

bool writeAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t done = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

// More bytes of `fd` onto `into`, waiting until `deadline`; false at its end or the deadline.
bool readMore(int fd, std::string& into, std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd wait{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& environment, const std::string& log,
                           const std::vector<std::pair<int, int>>& extraDescriptors) {
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    for (const auto& [from, to] : extraDescriptors) {
        posix_spawn_file_actions_adddup2(&actions, from, to);
    }
    // Its own process group, so that what it starts goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    const bool ended =
        waitUntil([this, &status] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
                  std::chrono::seconds(10));
    if (!ended) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    // What the browser started in its group (renderers, a host still running).
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
}

ChromiumDriver::ChromiumDriver(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment,
                               const std::string& log) {
    int commands[2];
    int answers[2];
    if (::pipe2(commands, O_CLOEXEC) != 0) return;
    if (::pipe2(answers, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        return;
    }
    std::vector<std::string> command = arguments;
    command.push_back("--remote-debugging-pipe");
    process_ = std::make_unique<ChildProcess>(
        command, environment, log,
        std::vector<std::pair<int, int>>{{commands[0], 3}, {answers[1], 4}});
    ::close(commands[0]);
    ::close(answers[1]);
    toBrowser_ = commands[1];
    fromBrowser_ = answers[0];
}

ChromiumDriver::~ChromiumDriver() {
    if (toBrowser_ >= 0) {
        call("Browser.close");
        ::close(toBrowser_);
    }
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
}

Json ChromiumDriver::call(const std::string& method, const Json& params,
                          const std::string& session) {
    Json message = {{"id", ++lastId_}, {"method", method}, {"params", params}};
    if (!session.empty()) message["sessionId"] = session;
    if (!writeAll(toBrowser_, message.dump() + std::string(1, '\0'))) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    for (;;) {
        // Events come between the answers; only the answer to this command is kept.
        for (std::size_t end; (end = pending_.find('\0')) != std::string::npos;) {
            const Json answer = Json::parse(pending_.substr(0, end), nullptr, false);
            pending_.erase(0, end + 1);
            if (answer.is_object() && answer.value("id", 0) == lastId_) {
                if (answer.contains("error")) return {{"error", answer["error"]}};
                return answer.value("result", Json::object());
            }
        }
        if (!readMore(fromBrowser_, pending_, deadline)) return nullptr;
    }
}

std::string ChromiumDriver::attach(const std::string& targetId) {
    const Json attached =
        call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}});
    return attached.is_object() ? attached.value("sessionId", "") : "";
}

Json ChromiumDriver::evaluate(const std::string& session, const std::string& expression) {
    const Json done = call(
        "Runtime.evaluate",
        {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session);
    if (!done.is_object() || done.contains("exceptionDetails") || !done.contains("result")) {
        return {{"failed", done}};
    }
    return done["result"].value("value", Json());
}

MarionetteDriver::MarionetteDriver(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment,
                                   const std::string& log, int port)
    : process_(arguments, environment, log) {
    waitUntil(
        [this, port] {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                socket_ = fd;
                return true;
            }
            ::close(fd);
            return false;
        },
        std::chrono::seconds(60));
    if (socket_ < 0) return;
    // The greeting, then a session.
    std::string greeting;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    while (greeting.find('}') == std::string::npos && readMore(socket_, greeting, deadline)) {
    }
    // Only Marionette greets so.
    if (greeting.find("\"marionetteProtocol\"") == std::string::npos) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    call("WebDriver:NewSession");
}

MarionetteDriver::~MarionetteDriver() {
    if (socket_ >= 0) {
        call("Marionette:Quit", {{"flags", {"eForceQuit"}}});
        ::close(socket_);
    }
}

Json MarionetteDriver::call(const std::string& command, const Json& params) {
    const std::string body = Json::array({0, ++lastId_, command, params}).dump();
    if (!writeAll(socket_, std::to_string(body.size()) + ":" + body)) return nullptr;
    std::string pending;
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    for (;;) {
        const std::size_t colon = pending.find(':');
        if (colon != std::string::npos) {
            const std::size_t length = std::stoul(pending.substr(0, colon));
            if (pending.size() >= colon + 1 + length) {
                const Json answer = Json::parse(pending.substr(colon + 1, length), nullptr, false);
                if (!answer.is_array() || answer.size() != 4) return nullptr;
                if (!answer[2].is_null()) return {{"error", answer[2]}};
                return answer[3];
            }
        }
        if (!readMore(socket_, pending, deadline)) return nullptr;
    }
}

}  // namespace lansong::testing
