// Starting routines on threads of their own. Nobody joins them, but the owner can wait until
// all have finished (at exit, so that a routine never outlives what it works on).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace lansong {

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();  // waits for the routines still running
    BackgroundThreads(const BackgroundThreads&) = delete;
    BackgroundThreads& operator=(const BackgroundThreads&) = delete;

    // Runs `routine` on a new thread and returns at once. False when the system refuses the
    // thread (or refusals are being simulated).
    bool start(std::function<void()> routine);

    void waitUntilIdle();
    int running() const;

    // Makes every later start fail, as a system out of threads would.
    void simulateRefusal(bool refuse);

private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    bool refuse_ = false;
};

}  // namespace lansong
