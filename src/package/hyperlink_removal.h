// Removing the link tags from a description, keeping what they enclose.
#pragma once

#include "foundation/text.h"

namespace lansong {

// Every opening tag "<a ...>" met in the text is removed wherever it occurs, then every
// "</a>". Case-sensitive: "<A " and "</A>" stay, and so does an "<a " that never closes.
Text stripHyperlinks(const Text& description);

}  // namespace lansong
