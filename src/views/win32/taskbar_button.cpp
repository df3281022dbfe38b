// The taskbar button's progress and flash (see taskbar_button.h).
#include "views/win32/taskbar_button.h"

#include <objbase.h>
#include <shobjidl.h>

namespace lansong::win32 {

TaskbarButton::~TaskbarButton() {
    if (list_ != nullptr) list_->Release();
}

UINT TaskbarButton::createdMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TaskbarButtonCreated");
    return message;
}

// Forgets a failed try as well, so the next progress call asks the shell afresh.
void TaskbarButton::onCreated() {
    if (list_ != nullptr) list_->Release();
    list_ = nullptr;
    tried_ = false;
}

// Taken when first needed: a shell without the interface is asked once.
ITaskbarList3* TaskbarButton::list() {
    if (list_ == nullptr && !tried_) {
        tried_ = true;
        ITaskbarList3* made = nullptr;
        if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_ITaskbarList3, reinterpret_cast<void**>(&made)))) {
            // The interface may be used only after HrInit() succeeds, so list_ never holds one
            // that failed it.
            if (SUCCEEDED(made->HrInit())) {
                list_ = made;
            } else {
                made->Release();
            }
        }
    }
    return list_;
}

void TaskbarButton::showProgress(int percent) {
    shown_ = percent;
    if (ITaskbarList3* taskbar = list()) {
        taskbar->SetProgressState(window_, TBPF_NORMAL);
        taskbar->SetProgressValue(window_, static_cast<ULONGLONG>(percent), 100);
    }
}

void TaskbarButton::clearProgress() {
    shown_ = -1;
    if (ITaskbarList3* taskbar = list()) taskbar->SetProgressState(window_, TBPF_NOPROGRESS);
}

void TaskbarButton::flashUnlessActive() {
    if (::GetForegroundWindow() == window_) return;
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window_;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    ::FlashWindowEx(&flash);
}

}  // namespace lansong::win32
