// The window's settings of its jobs beside the boxes, each chosen from the menu and kept in the
// desktop settings: the main pictures' video, what a job does at a login or a check, and the
// User-Agent it sends.
#pragma once

#include <string>

#include "foundation/text.h"
#include "model/desktop_settings.h"
#include "model/pick_one.h"

namespace lansong {

Text videoMenuCaption();
Text atWallMenuCaption();
Text userAgentMenuCaption();

// Each asks, then keeps the choice; a cancel changes nothing. `tell` says what went wrong: an
// agent that can't be sent, settings that could not be written.
void chooseVideo(const PickOne& pick, const TellUser& tell);
void chooseAtWall(const PickOne& pick, const TellUser& tell);
void chooseUserAgent(const PickOne& pick, const AskText& ask, const TellUser& tell);

// The User-Agent a window's job sends: empty for the program's own; the login browser's when
// chosen and its profile names its version, else empty with `problem` saying so.
std::string jobUserAgent(const DesktopSettings& settings, Text& problem);

}  // namespace lansong
