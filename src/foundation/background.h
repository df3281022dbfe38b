// Running routines in the background. The owner can wait until all have finished, and its
// destructor joins every thread it started, so that no thread is still ending (its thread-local
// clean-up, the TLS library's per-thread state) when the program's own clean-up runs.
//
// A thread that has finished its routine waits a while for the next one before it ends: a job
// starts one routine per line, and creating and ending a thread for each costs more than a
// small picture's whole download. A thread that ended so is joined at the next start.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace lansong {

class BackgroundThreads {
public:
    BackgroundThreads() = default;
    ~BackgroundThreads();  // waits for the routines still running, then joins every thread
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
    // The threads that have left serve, out of threads_; called under the lock.
    std::list<std::thread> takeEnded();

    static constexpr std::chrono::seconds kIdleLife{30};

    mutable std::mutex mutex_;
    std::condition_variable idle_;  // running_ reached 0
    std::condition_variable work_;  // a routine was queued, or the owner is going
    std::deque<std::function<void()>> queue_;
    std::list<std::thread> threads_;      // every thread started and not yet joined
    std::vector<std::thread::id> ended_;  // of those, the ones that have left serve
    int running_ = 0;
    int waitingThreads_ = 0;
    bool stopping_ = false;
    bool refuse_ = false;
};

}  // namespace lansong
