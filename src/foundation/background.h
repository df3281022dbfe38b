// Running routines in the background. Nobody joins them, but the owner can wait until all have
// finished (at exit, so that a routine never outlives what it works on).
//
// A thread that has finished its routine waits a while for the next one before it ends: a job
// starts one routine per line, and creating and ending a thread for each costs more than a
// small picture's whole download.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace lansong {

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();  // waits for the routines still running, then for the idle threads
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Runs `routine` on a background thread (an idle one, or a new one) and returns at once.
    // False when the system refuses a new thread (or refusals are being simulated).
    bool start(std::function<void()> routine);

    void waitUntilIdle();
    // Routines started and not yet finished.
    int running() const;

    // Makes every later start fail, as a system out of threads would.
    void simulateRefusal(bool refuse);

private:
    void serve(std::function<void()> routine);

    static constexpr std::chrono::seconds kIdleLife{30};

    mutable std::mutex mutex_;
    std::condition_variable idle_;  // running_ reached 0
    std::condition_variable work_;  // a routine was queued, or the owner is going
    std::condition_variable threadsGone_;
    std::deque<std::function<void()>> queue_;
    int running_ = 0;
    int waitingThreads_ = 0;
    int threads_ = 0;
    bool stopping_ = false;
    bool refuse_ = false;
};

}  // namespace lansong
