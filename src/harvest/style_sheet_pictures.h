#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves the pictures that the style sheets linked from the page name by "http://" addresses.
void runStyleSheetPictures(LineContext& line, ItemPageState& state);

// The style sheet a page's address match names, or an address without ".css" when it names none.
Text styleSheetAddress(const Text& match);

}  // namespace lansong
