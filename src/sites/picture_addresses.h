// Picture and video addresses as today's pages write them: protocol-relative ("//img…"), and in
// sized and format variants of one original ("X.jpg_430x430q90.jpg", "X.jpg_.webp",
// "X.310x310.jpg").
#pragma once

#include "foundation/text.h"

namespace lansong {

// `address` made absolute against the page at `pageAddress`: "//host/…" takes the page's scheme,
// "/path" its scheme and host; an address with a scheme, or one that can't be made whole, stays
// as it is.
Text absoluteAddress(const Text& address, const Text& pageAddress);

// The original picture of a sized or format variant; other addresses as they are.
Text originalPicture(const Text& address);

// Whether the address names a picture by its extension (".jpg", ".jpeg", ".png", ".gif", ".webp"
// in its last segment, any case).
bool namesPicture(const Text& address);
// The extension of the original, lower case (".jpg" when it has none of the above).
Text originalExtension(const Text& address);

}  // namespace lansong
