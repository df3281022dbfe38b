// What the window remembers from one run to the next: a small file of key=value lines (UTF-8)
// in the program's settings folder, written whole each time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "model/window_placement.h"

namespace lansong {

struct DesktopSettings {
    // The save folder chosen last; empty when none was.
    Text saveFolder;
    // The version of the program that wrote the help page in the data folder.
    std::string helpPageVersion;
    // The folder of the job that runs, until it ends: set at a start, the last run ended in
    // the middle of that job.
    Text unfinishedJob;
    // The main window's outer top left when it was last closed, in the view's screen pixels.
    std::optional<ScreenPoint> windowPosition;
    // What each job the window starts takes beside its boxes: the main pictures' video, running
    // on past a login or a check, and the User-Agent ("" the program's, "browser" the login
    // browser's, else the text itself).
    bool video = true;
    bool keepGoing = false;
    std::string userAgent;
    // Lines of keys this version does not know, kept as they were for a newer one.
    std::vector<std::pair<std::string, std::string>> others;
};

// "settings.conf" in configDirectory().
Text desktopSettingsPath();

// Lines without "=" and "#" comments are skipped; a later line of a key wins.
DesktopSettings parseDesktopSettings(const std::string& utf8);
std::string formatDesktopSettings(const DesktopSettings& settings);

// Empty settings when the file is missing or unreadable.
DesktopSettings loadDesktopSettings();
// Makes the settings folder when needed; false when the file could not be written.
[[nodiscard]] bool saveDesktopSettings(const DesktopSettings& settings);
// Loads, changes and saves the settings in one step, one such step at a time in the process (a
// job's thread may change them while the window's does).
[[nodiscard]] bool updateDesktopSettings(const std::function<void(DesktopSettings&)>& change);

// Where the window was left, for its next start; not remembered when the file can't be written.
void rememberWindowPosition(ScreenPoint outerTopLeft);

}  // namespace lansong
