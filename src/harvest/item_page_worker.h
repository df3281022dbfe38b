#pragma once

#include "foundation/text.h"
#include "jobs/line_context.h"
#include "package/combined_package.h"

namespace lansong {

// Handles one item page line: its pictures, description and style-sheet pictures, and its
// record in the data package (the job's combined package is `combinedPackage`).
void itemPageWorker(LineContext& line, CombinedPackage& combinedPackage);

}  // namespace lansong
