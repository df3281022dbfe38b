// Lists of lines come with any of the three line ends: CR LF (Windows), LF (Unix) and CR alone
// (old Mac and some editors). Read as one, a list of the others becomes a single line.
#pragma once

#include "foundation/text.h"

namespace lansong {

// The text with every LF, CR LF and CR alone written as CR LF.
Text withCrLfLineEnds(const Text& text);

}  // namespace lansong
