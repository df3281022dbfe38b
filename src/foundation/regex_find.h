// The address harvest's regular-expression search.
#pragma once

#include <functional>

#include "foundation/text.h"

namespace lansong {

// Every non-overlapping match of a Perl pattern, left to right, as whole-match Texts. The pattern
// is case-sensitive and works on bytes; "." matches line breaks, "^" and "$" match at line
// starts and ends. A pattern that does not compile gives no match.
TextList regexFindAll(const Text& pattern, const Text& text);
// The same matches handed to `take` one at a time, none kept: a page of a million links is not
// copied to be searched.
void regexForEachMatch(const Text& pattern, const Text& text,
                       const std::function<void(const Text& match)>& take);
// Whether the pattern matches anywhere in the text.
bool regexFindsAny(const Text& pattern, const Text& text);

}  // namespace lansong
