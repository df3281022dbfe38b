// The signal watch on Windows: the console's control events taken as SIGINT and SIGTERM (see
// signal_watch.h).
#include <windows.h>

#include <csignal>
#include <mutex>
#include <utility>

#include "app/cli/signal_watch.h"

namespace lansong::cli {
namespace {

// The console's control events come on a thread the system starts, for the whole process: one
// watch at a time takes them.
std::mutex watchMutex;
std::function<void(int)>* watching = nullptr;

BOOL WINAPI onControl(DWORD event) {
    const std::lock_guard<std::mutex> lock(watchMutex);
    if (watching == nullptr || !*watching) return FALSE;
    // Ctrl-C is SIGINT's twin; Ctrl-Break, a closed console, a log-off or shut-down ask the
    // program to end, as SIGTERM does.
    (*watching)(event == CTRL_C_EVENT ? SIGINT : SIGTERM);
    return TRUE;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
    const std::lock_guard<std::mutex> lock(watchMutex);
    watching = &onSignal_;
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

SignalWatch::~SignalWatch() {
    const std::lock_guard<std::mutex> lock(watchMutex);
    ::SetConsoleCtrlHandler(onControl, FALSE);
    watching = nullptr;
}

}  // namespace lansong::cli
