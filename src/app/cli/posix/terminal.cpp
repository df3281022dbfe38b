// The terminal on POSIX: its width by TIOCGWINSZ, and SIGWINCH taken on a thread of the watch's
// own (see terminal.h).
#include "app/cli/terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>

namespace lansong::cli {
namespace {

constexpr char kResized = 'r';
constexpr char kStop = 's';

// The handler's way out: a pipe made once and never closed, so a handler still running in
// another thread when a watch ends can't write into a descriptor that was reused meanwhile.
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t watching = 0;
struct sigaction previousAction;

void onWindowChange(int) {
    const int saved = errno;
    // A full pipe holds a wake-up already: nothing to do when the write fails.
    if (watching != 0 && ::write(wakePipe[1], &kResized, 1) < 0) errno = saved;
    errno = saved;
}

bool openWakePipe() {
    static std::once_flag once;
    static bool opened = false;
    std::call_once(once, [] {
        opened = ::pipe2(wakePipe, O_CLOEXEC) == 0;
        // A full pipe already holds a wake-up; the handler must never block on it.
        if (opened) ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    });
    return opened;
}

}  // namespace

int terminalColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

ResizeWatch::ResizeWatch(std::function<void()> onResize) : onResize_(std::move(onResize)) {
    if (!openWakePipe()) return;
    thread_ = std::thread([this] {
        for (;;) {
            char byte = 0;
            const ssize_t got = ::read(wakePipe[0], &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got != 1 || byte == kStop) return;
            onResize_();
        }
    });
    struct sigaction action {};
    action.sa_handler = onWindowChange;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    watching = 1;
    ::sigaction(SIGWINCH, &action, &previousAction);
}

ResizeWatch::~ResizeWatch() {
    if (!thread_.joinable()) return;
    ::sigaction(SIGWINCH, &previousAction, nullptr);
    watching = 0;
    // The stop must get through even behind a pipe full of wake-ups, which the thread drains.
    while (::write(wakePipe[1], &kStop, 1) != 1 && (errno == EAGAIN || errno == EINTR)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

}  // namespace lansong::cli
