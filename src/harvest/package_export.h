// The data package steps of the item page: the package folder, the record, its pictures and
// the package file.
#pragma once

#include <vector>

#include "foundation/text.h"
#include "harvest/item_page_state.h"
#include "jobs/download_plan.h"
#include "jobs/line_context.h"
#include "package/combined_package.h"
#include "sites/page_plan.h"

namespace lansong {

// The head's last step: chooses state.packageFolder and creates it.
void choosePackageFolder(LineContext& line, ItemPageState& state);

// The pictures the record stores, in order, as their ".tbi" files in the package folder.
std::vector<PlannedDownload> plannedPackagePictures(const RecordFields& fields);

// The end of the description section: builds the item's record and writes the package file
// when the package option is on.
void exportItemPackage(LineContext& line, ItemPageState& state, CombinedPackage& combinedPackage);

// Fetches into state.packageFolder when the ".tbi" file is missing. A fetch that fails writes
// nothing and is counted as failed; one that succeeds counts as a new download of the item.
void storePackagePicture(LineContext& line, ItemPageState& state, const Text& address,
                         const Text& name);

// Writes the item's finished record: as the item's separate package when the separate choice
// and the package option are on now, else in front of the job's combined records, whose file
// is written when due. A package file that can't be written is counted as a failed download.
void writePackageFile(LineContext& line, const ItemPageState& state, const Text& record,
                      CombinedPackage& combinedPackage);

}  // namespace lansong
