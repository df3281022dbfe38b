// The window's settings file, read and written whole (see desktop_settings.h).
#include "model/desktop_settings.h"

#include <charconv>
#include <mutex>

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "model/menu_actions.h"

namespace lansong {
namespace {

constexpr const char* kSaveFolderKey = "save_folder";
constexpr const char* kHelpPageVersionKey = "help_page_version";
constexpr const char* kUnfinishedJobKey = "unfinished_job";
constexpr const char* kWindowPositionKey = "window_position";
constexpr const char* kVideoKey = "video";
constexpr const char* kKeepGoingKey = "keep_going";
constexpr const char* kUserAgentKey = "user_agent";

// Strips spaces, tabs and carriage returns from both ends; text made of nothing else gives an
// empty string, which the parser treats as no key.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "X,Y", each a whole number that may be negative (a monitor left of the primary one).
std::optional<ScreenPoint> pointOf(const std::string& value) {
    ScreenPoint point;
    const char* end = value.data() + value.size();
    const auto [afterX, xError] = std::from_chars(value.data(), end, point.x);
    if (xError != std::errc() || afterX == end || *afterX != ',') return std::nullopt;
    const auto [afterY, yError] = std::from_chars(afterX + 1, end, point.y);
    if (yError != std::errc() || afterY != end) return std::nullopt;
    return point;
}

}  // namespace

Text desktopSettingsPath() {
    return configDirectory() + "settings.conf";
}

DesktopSettings parseDesktopSettings(const std::string& utf8) {
    DesktopSettings settings;
    for (std::size_t start = 0; start < utf8.size();) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t equals = line.find('=');
        const std::string key = trimmed(line.substr(0, equals));
        if (key.empty() || key.front() == '#' || equals == std::string::npos) continue;
        // A value is taken as it stands: a folder's name may begin or end with a space.
        const std::string value = line.substr(equals + 1);
        if (key == kSaveFolderKey) {
            // Paths are kept as the system writes them, so the file reads well in an editor.
            settings.saveFolder = value.empty() ? Text() : textOfNativePath(value);
            continue;
        }
        if (key == kUnfinishedJobKey) {
            settings.unfinishedJob = value.empty() ? Text() : textOfNativePath(value);
            continue;
        }
        if (key == kWindowPositionKey) {
            settings.windowPosition = pointOf(value);
            continue;
        }
        if (key == kVideoKey && (value == "yes" || value == "no")) {
            settings.video = value == "yes";
            continue;
        }
        if (key == kKeepGoingKey && (value == "yes" || value == "no")) {
            settings.keepGoing = value == "yes";
            continue;
        }
        if (key == kUserAgentKey) {
            settings.userAgent = value;
            continue;
        }
        if (key == kHelpPageVersionKey) {
            settings.helpPageVersion = value;
            continue;
        }
        std::erase_if(settings.others, [&key](const auto& other) { return other.first == key; });
        settings.others.emplace_back(key, value);
    }
    return settings;
}

std::string formatDesktopSettings(const DesktopSettings& settings) {
    std::string text;
    // A name with a line break can't be one line; such a folder is not remembered.
    const auto addFolder = [&text](const char* key, const Text& folder) {
        const std::string native = nativePath(folder);
        if (!native.empty() && native.find_first_of("\r\n") == std::string::npos) {
            text += std::string(key) + "=" + native + "\n";
        }
    };
    addFolder(kSaveFolderKey, settings.saveFolder);
    addFolder(kUnfinishedJobKey, settings.unfinishedJob);
    if (settings.windowPosition) {
        text += std::string(kWindowPositionKey) + "=" + std::to_string(settings.windowPosition->x) +
                "," + std::to_string(settings.windowPosition->y) + "\n";
    }
    if (!settings.helpPageVersion.empty()) {
        text += std::string(kHelpPageVersionKey) + "=" + settings.helpPageVersion + "\n";
    }
    // Only what differs from the defaults, so a later default reaches those who never chose.
    if (!settings.video) text += std::string(kVideoKey) + "=no\n";
    if (settings.keepGoing) text += std::string(kKeepGoingKey) + "=yes\n";
    if (!settings.userAgent.empty() &&
        settings.userAgent.find_first_of("\r\n") == std::string::npos) {
        text += std::string(kUserAgentKey) + "=" + settings.userAgent + "\n";
    }
    for (const auto& [key, value] : settings.others) text += key + "=" + value + "\n";
    return text;
}

DesktopSettings loadDesktopSettings() {
    const Bytes bytes = readFile(desktopSettingsPath());
    return parseDesktopSettings(std::string(bytes.begin(), bytes.end()));
}

bool saveDesktopSettings(const DesktopSettings& settings) {
    if (!createFolderPath(configDirectory())) return false;
    const std::string text = formatDesktopSettings(settings);
    return writeFile(desktopSettingsPath(), Bytes(text.begin(), text.end()));
}

bool updateDesktopSettings(const std::function<void(DesktopSettings&)>& change) {
    // One mutex serves all callers and is held from load to save. It is not recursive, so the
    // change function must not call updateDesktopSettings itself. A direct saveDesktopSettings
    // call does not take it.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    DesktopSettings settings = loadDesktopSettings();
    change(settings);
    return saveDesktopSettings(settings);
}

void rememberWindowPosition(ScreenPoint outerTopLeft) {
    static_cast<void>(updateDesktopSettings(
        [outerTopLeft](DesktopSettings& settings) { settings.windowPosition = outerTopLeft; }));
}

}  // namespace lansong
