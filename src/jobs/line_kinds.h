// Which worker a line of a job goes to, by how the line ends.
#pragma once

#include "foundation/text.h"

namespace lansong {

enum class LineKind { DirectPicture, DataPackageFile, ItemPage, SavedPage, Empty };

// By the line's ending alone (case-sensitive): "_.webp", ".jpg", ".gif" and ".png" are
// pictures, ".csv" a data package file; a line that is no web address and ends in ".html",
// ".htm", ".mhtml" or ".mht" (any case) is a page a browser saved; anything else not empty an
// item page.
LineKind classifyLine(const Text& line);

}  // namespace lansong
