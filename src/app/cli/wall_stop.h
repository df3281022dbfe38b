// What lansong-cli says when its job stopped at a wall: what was met, what to open, and the
// command that goes on once the user passed it in the browser.
#pragma once

#include <optional>
#include <string>

#include "app/cli/progress_line.h"
#include "jobs/job_events.h"

namespace lansong::cli {

// Exit status of a job stopped at a wall.
inline constexpr int kStoppedAtWall = 3;

// `cookiesFromBrowser`, when the job used one, goes into the command again.
std::string wallStopText(Language language, const MetWall& wall, const std::string& jobFolder,
                         const std::optional<std::string>& cookiesFromBrowser);

// A word quoted for the user's shell, where it needs it.
std::string shellQuoted(const std::string& word);

}  // namespace lansong::cli
