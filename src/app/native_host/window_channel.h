// The way from the host to the running window: its one-instance channel (a local socket on
// Linux, a WM_COPYDATA message to its window on Windows). When no window runs, the window
// program beside the host is started, on its own (it outlives the host), and is handed the
// message once it listens.
#pragma once

#include <optional>
#include <string>

#include "model/instance_message.h"

namespace lansong {

// The window's answer to `message` (the channel's form); nullopt with `error` (the user's words)
// when no window could be reached or started.
std::optional<IntakeAnswer> handToWindow(const std::string& message, std::string& error);

}  // namespace lansong
