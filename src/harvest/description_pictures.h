#pragma once

#include <vector>

#include "harvest/item_page_state.h"
#include "jobs/download_plan.h"
#include "jobs/line_context.h"

namespace lansong {

// Fetches the description from each source the page names, saves its pictures, writes
// "详情.html" under sorted saving, keeps the description for the package and exports the package.
void runDescriptionPictures(LineContext& line, ItemPageState& state);

// The description addresses that the page text (as the head holds it) names, in the order they
// are fetched; an empty one is not fetched.
TextList descriptionAddresses(const Text& pageText);

// The description sources, in the order they run (0 to count - 1).
int descriptionSourceCount();
// The address of the source's description, when the page text names one; empty when it is not
// run or fetches nothing.
Text descriptionSourceAddress(const Text& pageText, int source);
// What the source downloads from its description, in order, named as when every download before
// it succeeds; and whether those names count the downloads that succeeded.
std::vector<PlannedDownload> plannedDescriptionPictures(const Text& sourceText, int source,
                                                        bool sorted);
bool descriptionCountsNames(int source, bool sorted);
// The offline description's file name in the description folder (sorted saving).
const Text& descriptionPageName();

}  // namespace lansong
