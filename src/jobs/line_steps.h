// Steps every line's worker shares.
#pragma once

#include "foundation/text.h"

namespace lansong {

// Whether the last character is a backslash. The byte 0x5C also ends some two-byte characters
// ("淺" is 9C 5C), and a folder whose name ends in one still needs its separator.
bool endsInBackslash(const Text& text);

}  // namespace lansong
