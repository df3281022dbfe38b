// The province and city columns from the location text an item page gives.
#pragma once

#include "foundation/text.h"

namespace lansong {

struct Location {
    Text province;
    Text city;
};

// Spaces around the text are ignored. Split at the first space when there is one
// ("浙江 杭州"); else after the longest province-level name that begins the text (黑龙江哈尔滨
// gives 黑龙江 and 哈尔滨; a province alone gives itself twice); else the first and the last
// four bytes, never cutting a character. A text of four bytes or fewer gives itself twice.
Location splitLocation(const Text& location);

}  // namespace lansong
