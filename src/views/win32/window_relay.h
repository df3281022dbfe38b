// The one way from other threads to the window thread. A model change made on the window
// thread is applied at once; a worker's is marked and one message is posted, which the window
// thread answers by applying every marked change with the model's current values. Marks
// coalesce per control and property, so a busy worker can't flood the message queue. Calls
// (message boxes asked for by a worker) ride on the same message.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "model/control.h"
#include "model/main_window_model.h"

namespace lansong::win32 {

// The message the relay posts; the window hands it to drain().
inline constexpr UINT kRelayMessage = WM_APP + 1;

class WindowRelay {
public:
    using ChangeHandler = std::function<void(Control, Property)>;

    // Listens to `model` from now on; `onChange` runs on the window's thread only.
    WindowRelay(MainWindowModel& model, ChangeHandler onChange);
    ~WindowRelay();
    WindowRelay(const WindowRelay&) = delete;
    WindowRelay& operator=(const WindowRelay&) = delete;

    // The window that receives the message, on the thread that calls this.
    void attach(HWND window);
    // Runs `call` on the window thread: at once when called there, else with the message.
    void runOnWindowThread(std::function<void()> call);
    bool onWindowThread() const;
    // The window thread's answer to kRelayMessage.
    void drain();

private:
    struct Shared;
    static constexpr std::size_t kPropertyCount = 4;

    static void post(Shared& shared);

    MainWindowModel& model_;
    ChangeHandler onChange_;
    std::shared_ptr<Shared> shared_;
    int listener_ = 0;
};

}  // namespace lansong::win32
