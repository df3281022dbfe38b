// The way from the host to the running window: its one-instance channel (a local socket on
// Linux, a WM_COPYDATA message to its window on Windows). When no window runs, the window
// program beside the host is started, on its own (it outlives the host), and is handed the
// message once it listens.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "model/instance_message.h"

namespace lansong {

// How long the host waits for a window it started to listen (a few seconds, more under a
// sanitizer), for the window's answer, and between two tries.
inline constexpr std::chrono::seconds kWindowStartWait{60};
inline constexpr std::chrono::milliseconds kWindowAnswerWait{15000};
inline constexpr std::chrono::milliseconds kWindowRetryEvery{100};

// The window's answer to `message` (the channel's form); nullopt with `error` (the user's words)
// when no window could be reached or started.
std::optional<IntakeAnswer> handToWindow(const std::string& message, std::string& error);

}  // namespace lansong
