/*
 * Blocks SIGINT and SIGTERM, then has one watcher thread collect them with sigtimedwait and hand
 * each number to the callback.
 */
#include "app/cli/signal_watch.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>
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
    // Goes before the thread starts, which inherits this mask: a signal must be blocked to stay
    // pending for sigtimedwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    watcher_ = std::thread([this, set] {
        // A short wait, so that the watch can go without a signal of its own.
        const timespec tick{0, 100'000'000};
        while (!stopping_) {
            const int signal = sigtimedwait(&set, nullptr, &tick);
            if (signal > 0 && onSignal_) onSignal_(signal);
        }
    });
}

SignalWatch::~SignalWatch() {
    // The watcher sees this after at most one tick or a running callback.
    stopping_ = true;
    watcher_.join();
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace lansong::cli
