#include "foundation/background.h"

#include <system_error>
#include <thread>

namespace lansong {

BackgroundThreads::~BackgroundThreads() {
    waitUntilIdle();
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    threadsGone_.wait(lock, [this] { return threads_ == 0; });
}

bool BackgroundThreads::start(std::function<void()> routine) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (refuse_) return false;
        ++running_;
        if (waitingThreads_ > static_cast<int>(queue_.size())) {
            queue_.push_back(std::move(routine));
            work_.notify_one();
            return true;
        }
        ++threads_;
    }
    try {
        std::thread([this, routine = std::move(routine)]() mutable {
            serve(std::move(routine));
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> lock(mutex_);
        --threads_;
        if (--running_ == 0) idle_.notify_all();
        return false;
    }
    return true;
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
    --threads_;
    threadsGone_.notify_all();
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
