// The values the window takes at start beyond its fixed initial states.
#pragma once

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "model/host.h"
#include "model/main_window_model.h"

namespace lansong {

// The working directory, unless it is an archive tool's unpack folder (its name holds "Rar$"),
// which vanishes with the tool: then the home folder.
Text startupSaveFolder(const Text& workingDir, const Text& homeDir);

// Fills saveFolderBox from the process's working directory.
void fillSaveFolder(MainWindowModel& model);

// The one-instance test's end: true when this start goes on (it holds the claim); otherwise the
// running instance has been asked to come forward, the refusal is shown, and false says to end.
bool goOnOrGiveWay(bool claimed, Host& host);

// The window's HTTP client: the defaults, with the cookies of "cookies.txt" in the program's
// settings folder (configDirectory) when that file exists.
HttpClientOptions desktopHttpOptions();

}  // namespace lansong
