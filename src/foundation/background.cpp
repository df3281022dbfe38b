// Background routines and their owner's waits and joins (see background.h).
#include "foundation/background.h"

#include <algorithm>
#include <system_error>

namespace lansong {

BackgroundThreads::~BackgroundThreads() {
    waitUntilIdle();
    std::list<std::thread> all;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        work_.notify_all();
        all = std::move(threads_);
        ended_.clear();
    }
    for (std::thread& thread : all) thread.join();
}

std::list<std::thread> BackgroundThreads::takeEnded() {
    std::list<std::thread> ended;
    for (const std::thread::id id : ended_) {
        const auto it = std::find_if(threads_.begin(), threads_.end(),
                                     [id](const std::thread& t) { return t.get_id() == id; });
        if (it != threads_.end()) ended.splice(ended.end(), threads_, it);
    }
    ended_.clear();
    return ended;
}

bool BackgroundThreads::start(std::function<void()> routine) {
    std::list<std::thread> ended;
    bool started = true;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (refuse_) return false;
        ended = takeEnded();
        ++running_;
        if (waitingThreads_ > static_cast<int>(queue_.size())) {
            queue_.push_back(std::move(routine));
            work_.notify_one();
        } else {
            // Made under the lock, so the thread is in threads_ before serve can look at it.
            try {
                threads_.emplace_back(
                    [this, routine = std::move(routine)]() mutable { serve(std::move(routine)); });
            } catch (const std::system_error&) {
                if (--running_ == 0) idle_.notify_all();
                started = false;
            }
        }
    }
    for (std::thread& thread : ended) thread.join();
    return started;
}

void BackgroundThreads::serve(std::function<void()> routine) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        lock.unlock();
        routine();
        routine = nullptr;  // whatever it holds goes before the owner may be told it is done
        lock.lock();
        if (--running_ == 0) idle_.notify_all();
        ++waitingThreads_;
        work_.wait_for(lock, kIdleLife, [this] { return !queue_.empty() || stopping_; });
        --waitingThreads_;
        if (queue_.empty()) break;
        routine = std::move(queue_.front());
        queue_.pop_front();
    }
    ended_.push_back(std::this_thread::get_id());
}

void BackgroundThreads::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
}

int BackgroundThreads::running() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void BackgroundThreads::simulateRefusal(bool refuse) {
    const std::lock_guard<std::mutex> lock(mutex_);
    refuse_ = refuse;
}

}  // namespace lansong
