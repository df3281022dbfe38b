// The way to the running window on Windows: a WM_COPYDATA message to its window, or the window
// started and waited for (see window_channel.h).
#include <windows.h>

#include <chrono>
#include <thread>

#include "app/native_host/window_channel.h"
#include "foundation/program_place.h"
#include "foundation/win32/wide_text.h"
#include "views/win32/main_window.h"

namespace lansong {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The window outlives the host: the browsers end the job object that holds the host with it,
// so the window leaves that job where the job allows it.
bool startWindow(std::string& error) {
    const std::wstring program = wideOfUtf8(programFolder()) + L"\\lansong.exe";
    std::wstring command = L"\"" + program + L"\"";
    // None of the host's streams, which belong to the browser: the browser waits for their end.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    for (const DWORD flags : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
        if (::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                             flags | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &info)) {
            ::CloseHandle(info.hThread);
            ::CloseHandle(info.hProcess);
            return true;
        }
    }
    error = "无法启动岚松采集器的窗口（Windows 错误 " + std::to_string(::GetLastError()) + "）。";
    return false;
}

}  // namespace

std::optional<IntakeAnswer> handToWindow(const std::string& message, std::string& error) {
    bool started = false;
    const auto deadline = SteadyClock::now() + kWindowStartWait;
    for (;;) {
        if (HWND window = ::FindWindowW(win32::kWindowClass, nullptr)) {
            COPYDATASTRUCT data{kChannelCopyDataTag, static_cast<DWORD>(message.size()),
                                const_cast<char*>(message.data())};
            DWORD_PTR result = 0;
            if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                       SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                       static_cast<UINT>(kWindowAnswerWait.count()), &result)) {
                error = "岚松采集器的窗口没有应答。";
                return std::nullopt;
            }
            const std::optional<IntakeAnswer> answer = intakeAnswerOfResult(result);
            // A window that is still starting (or one that takes no lines) answers nothing yet.
            if (answer && *answer != IntakeAnswer::notReady) return answer;
            if (SteadyClock::now() > deadline) {
                error = "岚松采集器的窗口没有接收：请把它更新到与浏览器扩展相同的版本。";
                return std::nullopt;
            }
        } else if (!started) {
            if (!startWindow(error)) return std::nullopt;
            started = true;
        } else if (SteadyClock::now() > deadline) {
            error = "岚松采集器的窗口启动后没有应答。";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kWindowRetryEvery);
    }
}

}  // namespace lansong
