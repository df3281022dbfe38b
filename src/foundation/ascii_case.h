// Comparing and finding ASCII without regard to case, for what web formats name in any case
// (tag, attribute and header names, character sets, file endings).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lansong {

// A..Z made a..z; the rest as it is.
std::string loweredAscii(std::string_view text);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Where `lowerNeedle` (lower case) starts in `text` at or after `from`, any case; npos if not.
std::size_t findIgnoringCase(std::string_view text, std::string_view lowerNeedle,
                             std::size_t from = 0);

}  // namespace lansong
