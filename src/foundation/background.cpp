#include "foundation/background.h"

#include <system_error>
#include <thread>

namespace lansong {

BackgroundThreads::~BackgroundThreads() { waitUntilIdle(); }

bool BackgroundThreads::start(std::function<void()> routine) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (refuse_) return false;
        ++running_;
    }
    try {
        std::thread([this, routine = std::move(routine)] {
            routine();
            const std::lock_guard<std::mutex> lock(mutex_);
            if (--running_ == 0) idle_.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) idle_.notify_all();
        return false;
    }
    return true;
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
