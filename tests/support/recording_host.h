// A Host for tests: it remembers every message box instead of showing it.
#pragma once

#include <mutex>
#include <vector>

#include "foundation/text.h"
#include "model/host.h"

namespace lansong::testing {

struct ShownMessage {
    Text message;
    Text title;
};

// The mutex lets one thread post messages while another reads or clears them.
class RecordingHost : public Host {
public:
    // Returns at once, without waiting for anyone to close a box, so the caller goes straight on.
    void showMessage(const Text& message, const Text& title) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back({message, title});
    }

    std::vector<ShownMessage> messages() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A copy, so the test's list stays unchanged when more messages arrive.
        return messages_;
    }

    void clear() {
        const std::lock_guard<std::mutex> lock(mutex_);
        messages_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<ShownMessage> messages_;
};

}  // namespace lansong::testing
