#pragma once

#include "foundation/text.h"
#include "jobs/line_context.h"

namespace lansong {

// Handles one item page line: its pictures, description and style-sheet pictures, and its
// record in the data package (the job's combined records are `combinedPackageText`).
void itemPageWorker(LineContext& line, Text& combinedPackageText);

}  // namespace lansong
