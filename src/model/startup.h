// The values the window takes at start beyond its fixed initial states.
#pragma once

#include <string>

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "model/desktop_settings.h"
#include "model/host.h"
#include "model/main_window_model.h"

namespace lansong {

// The folder chosen last while it is a folder, else the user's pictures folder: never the
// working folder, which from a desktop menu is the program's own folder or the home folder.
Text startupSaveFolder(const DesktopSettings& remembered);

// Fills saveFolderBox from the remembered settings.
void fillSaveFolder(MainWindowModel& model);

// A folder the user chose: shown in saveFolderBox and remembered for the next start. An empty
// one (a cancelled chooser) changes nothing.
void takeChosenSaveFolder(MainWindowModel& model, const Text& folder);

// The one-instance test's end: true when this start goes on (it holds the claim); otherwise the
// running instance has been asked to come forward, the refusal is shown, and false says to end.
bool goOnOrGiveWay(bool claimed, Host& host);

// The window's HTTP client: the defaults, with the cookies of "cookies.txt" in the program's
// settings folder (configDirectory) when that file exists.
HttpClientOptions desktopHttpOptions();

// What the window would start with, one key=value a line in UTF-8 (`lansong --print-settings`):
// the save folder, the cookie file (empty without one), the transfers at once, the settings
// file and the help page.
std::string startupSettingsText();

}  // namespace lansong
