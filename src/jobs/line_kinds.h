// Which worker a line of a job goes to, by how the line ends.
#pragma once

#include "foundation/text.h"

namespace lansong {

enum class LineKind { DirectPicture, DataPackageFile, ItemPage, Empty };

// By the line's ending alone (case-sensitive): "_.webp", ".jpg", ".gif" and ".png" are
// pictures, ".csv" a data package file, anything else not empty an item page.
LineKind classifyLine(const Text& line);

}  // namespace lansong
