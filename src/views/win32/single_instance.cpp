// One running window per user, by a named mutex (see single_instance.h).
#include "views/win32/single_instance.h"

#include "model/startup.h"
#include "views/win32/main_window.h"

namespace lansong::win32 {
namespace {

// The running instance may be starting too and not have its window yet.
constexpr int kLookForWindowMs = 5000;
constexpr int kLookEveryMs = 50;

}  // namespace

std::wstring instanceName(const std::wstring& title) {
    std::wstring user(256, L'\0');
    DWORD size = static_cast<DWORD>(user.size());
    user.resize(::GetUserNameW(user.data(), &size) ? size - 1 : 0);
    std::wstring name = L"Local\\" + title + L" " + user;
    // A kernel object's name may not hold a backslash after the namespace.
    for (std::size_t i = 6; i < name.size(); ++i) {
        if (name[i] == L'\\') name[i] = L'/';
    }
    return name.substr(0, MAX_PATH);
}

SingleInstance::SingleInstance(std::wstring name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

bool SingleInstance::claim() {
    mutex_ = ::CreateMutexW(nullptr, FALSE, name_.c_str());
    if (mutex_ == nullptr || ::GetLastError() != ERROR_ALREADY_EXISTS) return true;
    ::CloseHandle(mutex_);
    mutex_ = nullptr;
    for (int waited = 0; waited < kLookForWindowMs; waited += kLookEveryMs) {
        if (HWND running = ::FindWindowW(kWindowClass, nullptr)) {
            // This start was the user's last action, so it may hand the foreground on.
            DWORD process = 0;
            ::GetWindowThreadProcessId(running, &process);
            ::AllowSetForegroundWindow(process);
            ::PostMessageW(running, kForwardMessage, 0, 0);
            break;
        }
        ::Sleep(kLookEveryMs);
    }
    return false;
}

bool claimOrGiveWay(SingleInstance& instance, Host& host) {
    return goOnOrGiveWay(instance.claim(), host);
}

}  // namespace lansong::win32
