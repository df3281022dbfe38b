// The signal watch on POSIX: SIGINT and SIGTERM taken through a signalfd on a thread of its own,
// woken by an eventfd when the watch goes (see signal_watch.h).
#include "app/cli/signal_watch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace lansong::cli {
namespace {

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signals_ = ::signalfd(-1, &set, SFD_CLOEXEC);
    // Written to when the watch goes, so that the thread ends at once, not at a tick.
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ < 0 || wake_ < 0) return;  // the signals stay blocked: taken by no one
    watcher_ = std::thread([this] {
        for (;;) {
            pollfd watched[] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (watched[1].revents != 0) return;
            signalfd_siginfo info{};
            if (::read(signals_, &info, sizeof info) == sizeof info && onSignal_) {
                onSignal_(static_cast<int>(info.ssi_signo));
            }
        }
    });
}

SignalWatch::~SignalWatch() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
        }
        watcher_.join();
    }
    if (signals_ >= 0) ::close(signals_);
    if (wake_ >= 0) ::close(wake_);
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace lansong::cli
