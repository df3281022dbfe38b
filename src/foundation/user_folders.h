// The user's own folders as the desktop names them, for the window's starting values.
#pragma once

#include "foundation/text.h"

namespace lansong {

// The user's pictures folder, as the desktop names it, when it is there; else the home folder.
// Linux: XDG_PICTURES_DIR from the environment or from user-dirs.dirs in the settings folder
// ($XDG_CONFIG_HOME, ~/.config), else ~/Pictures or ~/图片. Windows: the Pictures known folder.
Text picturesDirectory();

// True when a folder (or a link to one) of that name is there.
[[nodiscard]] bool folderExists(const Text& path);

}  // namespace lansong
