// The values the window takes at its start (see startup.h).
#include "model/startup.h"

#include <chrono>

#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/user_folders.h"
#include "model/menu_actions.h"
#include "model/settings.h"
#include "model/window_helpers.h"
#include "model/window_layout.h"
#include "sites/walls.h"

namespace lansong {

Text startupSaveFolder(const DesktopSettings& remembered) {
    // Tested at each start because the folder may have been removed since; the remembered value
    // itself is not changed.
    if (folderExists(remembered.saveFolder)) return remembered.saveFolder;
    return picturesDirectory();
}

void fillSaveFolder(MainWindowModel& model) {
    model.setText(Control::saveFolderBox, startupSaveFolder(loadDesktopSettings()));
}

void takeChosenSaveFolder(MainWindowModel& model, const Text& folder) {
    if (folder.empty()) return;
    model.setText(Control::saveFolderBox, folder);
    // Read again before the change so that the other settings are written back as they were.
    DesktopSettings settings = loadDesktopSettings();
    settings.saveFolder = folder;
    // Not remembering it costs the user a click at the next start; the job itself is unharmed.
    static_cast<void>(saveDesktopSettings(settings));
}

bool goOnOrGiveWay(bool claimed, Host& host) {
    if (claimed) return true;
    showMessage(host, secondStartMessage(), secondStartTitle());
    return false;
}

HttpClientOptions desktopHttpOptions() {
    HttpClientOptions options;
    // The sites' walls, and their page hosts at a person's pace.
    options.walls = siteWallRules();
    options.pagePace = sitePagePace(std::chrono::seconds(1), std::chrono::seconds(3));
    const Text cookies = configDirectory() + "cookies.txt";
    if (fileExists(cookies)) options.cookieFile = nativePath(cookies);
    options.caFile = environmentCaFile();
    return options;
}

std::string startupSettingsText() {
    const DesktopSettings remembered = loadDesktopSettings();
    return "save_folder=" + nativePath(startupSaveFolder(remembered)) + "\n" +
           "cookie_file=" + desktopHttpOptions().cookieFile + "\n" +
           "parallel=" + std::to_string(settings::windowParallel) + "\n" +
           "settings_file=" + nativePath(desktopSettingsPath()) + "\n" +
           "help_page=" + nativePath(helpFilePath()) + "\n";
}

}  // namespace lansong
