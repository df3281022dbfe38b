// Names built from outside input (a title, an item number, an address's last segment) are shown
// by every file browser and terminal that lists the folder: a control character in one would
// reach the terminal as it stands (ESC starts an escape sequence, CR overwrites the line).
#pragma once

#include "foundation/text.h"

namespace lansong {

// Every control character (C0, DEL, and C1 in the four-byte GB18030 form the edges give it) as a
// space; everything else as it stands.
Text controlsAsSpaces(const Text& name);

}  // namespace lansong
