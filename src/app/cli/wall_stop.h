// What lansong-cli says when its job stopped at a wall: what was met, what to open, and the
// command that goes on once the user passed it in the browser.
#pragma once

#include <string>

#include "app/cli/progress_line.h"
#include "jobs/job_events.h"

namespace lansong::cli {

// Exit status of a job stopped at a wall.
inline constexpr int kStoppedAtWall = 3;

// What was met, what to open, and `command`, the one that goes on (continueCommand).
std::string wallStopText(Language language, const MetWall& wall, const std::string& command);

}  // namespace lansong::cli
