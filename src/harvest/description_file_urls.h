// The description as the data package keeps it: the offline description points at its pictures
// relative to its own folder, so that a job folder can be moved; the package's description
// names them by their file URLs, as the shop assistant reads them.
#pragma once

#include "foundation/text.h"

namespace lansong {

// `description` with each relative address of a picture (a name ending in .jpg, .gif or .png,
// no scheme and no leading "/", standing whole as a value between quotes, after "=" or in
// brackets) made the file URL of what it names from `folder`. Linear in the text's length.
Text descriptionWithFileUrls(const Text& description, const Text& folder);

}  // namespace lansong
