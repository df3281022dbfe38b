// A "file:" URL of a path, as the offline description links the pictures beside it.
#pragma once

#include "foundation/text.h"

namespace lansong {

// A URL that a browser opens whatever character set it guesses for the page: the native path
// (made absolute from the working folder), with bytes outside plain ASCII percent-encoded.
Text fileUrlOf(const Text& path);

}  // namespace lansong
