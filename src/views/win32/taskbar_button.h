// The window's taskbar button: a job's progress on it (Windows 7's ITaskbarList3), and a flash
// when the job ends while the window is in the background. Where the shell offers no such
// interface the button simply shows nothing.
#pragma once

#include <windows.h>

struct ITaskbarList3;

namespace lansong::win32 {

class TaskbarButton {
public:
    explicit TaskbarButton(HWND window) : window_(window) {}
    ~TaskbarButton();
    TaskbarButton(const TaskbarButton&) = delete;
    TaskbarButton& operator=(const TaskbarButton&) = delete;

    // The message the shell sends once the button exists (again, after the shell restarted).
    static UINT createdMessage();
    void onCreated();

    void showProgress(int percent);
    void clearProgress();
    // What the button was last told: a percent, or -1 for no progress.
    int shownPercent() const { return shown_; }
    // Flashes the button until the window comes to the front, unless it is in front already.
    void flashUnlessActive();

private:
    ITaskbarList3* list();

    HWND window_;
    ITaskbarList3* list_ = nullptr;
    bool tried_ = false;
    int shown_ = -1;
};

}  // namespace lansong::win32
