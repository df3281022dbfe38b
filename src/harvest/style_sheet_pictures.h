#pragma once

#include <vector>

#include "harvest/item_page_state.h"
#include "jobs/download_plan.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves the pictures that the style sheets linked from the page name by "http://" addresses.
void runStyleSheetPictures(LineContext& line, ItemPageState& state);

// What one style sheet's section downloads, in order, named as when every download before it
// succeeds.
std::vector<PlannedDownload> plannedStyleSheetPictures(const Text& styleSheet, bool sorted);

// The style sheet a page's address match names, or an address without ".css" when it names none.
Text styleSheetAddress(const Text& match);
// Whether the match names a style sheet (the section fetches it).
bool namesStyleSheet(const Text& match);

}  // namespace lansong
