// Ctrl-C and SIGTERM end the job early but cleanly: while a SignalWatch lives, the two signals
// are taken by a thread of its own instead of killing the process, and `onSignal` runs there
// (it is expected to end the process). The signals are blocked for the threads started while it
// lives, and unblocked again when it goes. On Windows the console's Ctrl-C stands for SIGINT and
// its Ctrl-Break, close, log-off and shut-down events for SIGTERM; `onSignal` runs on the thread
// the system starts for them.
#pragma once

#include <functional>
#include <thread>

namespace lansong::cli {

class SignalWatch {
public:
    explicit SignalWatch(std::function<void(int signal)> onSignal);
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    std::function<void(int)> onSignal_;
    int signals_ = -1;  // POSIX: the two signals as a file, and what wakes the thread to end
    int wake_ = -1;
    std::thread watcher_;
};

}  // namespace lansong::cli
