// The model's changes carried to the window thread by one posted message (see
// window_relay.h).
#include "views/win32/window_relay.h"

namespace lansong::win32 {

// What the model's listener and the workers hold. The window thread may close the window while
// a worker is inside the listener; the mutex keeps the two apart.
struct WindowRelay::Shared {
    std::mutex mutex;
    HWND window = nullptr;
    std::atomic<DWORD> thread{0};
    bool posted = false;
    std::array<bool, kControlCount * kPropertyCount> marked{};
    std::deque<std::function<void()>> calls;
};

WindowRelay::WindowRelay(MainWindowModel& model, ChangeHandler onChange)
    : model_(model), onChange_(std::move(onChange)), shared_(std::make_shared<Shared>()) {
    // A worker may still be inside this listener while the relay goes: on other threads it
    // touches only the shared part, which outlives the relay.
    listener_ = model_.subscribe([this, shared = shared_](Control control, Property property) {
        if (::GetCurrentThreadId() == shared->thread) {
            if (onChange_) onChange_(control, property);
            return;
        }
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->marked[static_cast<std::size_t>(control) * kPropertyCount +
                       static_cast<std::size_t>(property)] = true;
        post(*shared);
    });
}

WindowRelay::~WindowRelay() {
    model_.unsubscribe(listener_);
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->window = nullptr;
}

void WindowRelay::attach(HWND window) {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->window = window;
    shared_->thread = ::GetCurrentThreadId();
}

bool WindowRelay::onWindowThread() const {
    return ::GetCurrentThreadId() == shared_->thread;
}

void WindowRelay::runOnWindowThread(std::function<void()> call) {
    if (onWindowThread()) {
        call();
        return;
    }
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->calls.push_back(std::move(call));
    post(*shared_);
}

// Under the mutex. One message at a time is enough: drain() takes everything marked by then.
void WindowRelay::post(Shared& shared) {
    if (shared.posted || shared.window == nullptr) return;
    shared.posted = ::PostMessageW(shared.window, kRelayMessage, 0, 0) != 0;
}

void WindowRelay::drain() {
    std::array<bool, kControlCount * kPropertyCount> marked{};
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->posted = false;
        marked.swap(shared_->marked);
        calls.swap(shared_->calls);
    }
    for (std::size_t slot = 0; slot < marked.size(); ++slot) {
        if (!marked[slot] || !onChange_) continue;
        onChange_(static_cast<Control>(slot / kPropertyCount),
                  static_cast<Property>(slot % kPropertyCount));
    }
    for (auto& call : calls) call();
}

}  // namespace lansong::win32
