#pragma once

#include <vector>

#include "harvest/item_page_state.h"
#include "jobs/download_plan.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves every page address that is a ".jpg" once its thumbnail suffix is gone, at full size.
void runMainPictures(LineContext& line, ItemPageState& state);

// What the section downloads, in order, named as when every download before it succeeds.
std::vector<PlannedDownload> plannedMainPictures(const TextList& pageMatches, bool sorted);

// Whether the section takes a page match: a ".jpg" once cleaned and without its thumbnail mark.
bool takesMainPicture(const Text& match);

}  // namespace lansong
