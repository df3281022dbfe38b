// The way to the running window on Linux: its local socket, or the window started and waited
// for (see window_channel.h).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "app/native_host/window_channel.h"
#include "foundation/posix/instance_socket.h"
#include "foundation/program_place.h"
#include "model/settings.h"

extern char** environ;

namespace lansong {
namespace {

using SteadyClock = std::chrono::steady_clock;

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool connectTo(const Socket& socket, const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.fd() < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool sendAll(int fd, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

// The answer's word, up to its line feed.
std::optional<std::string> answerLine(int fd) {
    std::string line;
    const auto deadline = SteadyClock::now() + kWindowAnswerWait;
    while (line.size() < 64) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        char c = 0;
        const ssize_t got = ::recv(fd, &c, 1, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

// The window program: beside the host in a build folder, else where an installation puts it.
std::string windowProgram() {
    const std::string folder = programFolder();
    for (const std::string& candidate :
         {folder + "/lansong", folder + "/" + LANSONG_WINDOW_FROM_HOST}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Started in a session of its own, so that it outlives the host and the browser's hold on it;
// it gets none of the host's streams, which belong to the browser.
pid_t startWindow(std::string& error) {
    const std::string program = windowProgram();
    if (program.empty()) {
        error = "没有找到岚松采集器的窗口程序（lansong）。";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        error = "无法启动岚松采集器的窗口：" + std::string(std::strerror(failed));
        return -1;
    }
    return pid;
}

}  // namespace

std::optional<IntakeAnswer> handToWindow(const std::string& message, std::string& error) {
    const std::string path = instanceSocketPath(settings::applicationTitle);
    if (path.empty()) {
        error = "找不到岚松采集器的窗口：它的通信文件夹不属于当前用户。";
        return std::nullopt;
    }
    pid_t started = -1;
    const auto deadline = SteadyClock::now() + kWindowStartWait;
    for (;;) {
        Socket socket;
        if (connectTo(socket, path)) {
            if (!sendAll(socket.fd(), message)) {
                error = "岚松采集器的窗口没有接收。";
                return std::nullopt;
            }
            const std::optional<std::string> word = answerLine(socket.fd());
            const std::optional<IntakeAnswer> answer =
                word ? answerOfWord(*word) : std::optional<IntakeAnswer>();
            if (!answer) {
                error = "岚松采集器的窗口没有应答。";
                return std::nullopt;
            }
            if (*answer != IntakeAnswer::notReady || SteadyClock::now() > deadline) return answer;
        } else if (started < 0) {
            started = startWindow(error);
            if (started < 0) return std::nullopt;
        } else if (int status = 0; ::waitpid(started, &status, WNOHANG) == started) {
            error =
                "岚松采集器的窗口没有启动（退出状态 " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) +
                "）。";
            return std::nullopt;
        } else if (SteadyClock::now() > deadline) {
            error = "岚松采集器的窗口启动后没有应答。";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kWindowRetryEvery);
    }
}

}  // namespace lansong
