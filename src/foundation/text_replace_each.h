// Many replacements over one text in a single pass.
#pragma once

#include <vector>

#include "foundation/text.h"

namespace lansong {

struct TextReplacement {
    Text needle;
    Text replacement;
};

// The text after replaceText with each pair in turn, built in one pass over the text whatever
// the number of pairs: an earlier pair wins where two needles overlap, and a needle already
// seen again is passed over. For needles of whole characters; unlike the calls in turn, a
// needle never matches across the text an earlier pair put in.
Text replaceEach(const Text& text, const std::vector<TextReplacement>& replacements);

}  // namespace lansong
