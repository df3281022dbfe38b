#pragma once

#include <memory>

#include "foundation/text.h"
#include "jobs/line_context.h"
#include "package/combined_package.h"

namespace lansong {

// Handles one item page line: its pictures, description and style-sheet pictures, and its
// record in the data package (the job's combined package is `combinedPackage`). `plan`, when
// there is one, is what was foreseen ahead of the line for it (see lines_ahead).
class ItemPlan;
void itemPageWorker(LineContext& line, CombinedPackage& combinedPackage,
                    const std::shared_ptr<ItemPlan>& plan = nullptr);

}  // namespace lansong
