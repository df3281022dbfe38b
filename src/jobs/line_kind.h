// Which worker handles a line, by its ending alone (case-sensitive).
#pragma once

#include "foundation/text.h"

namespace lansong {

enum class LineKind { DirectPicture, DataPackageFile, ItemPage, Empty };

LineKind classifyLine(const Text& line);

}  // namespace lansong
