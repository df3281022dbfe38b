#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves the pictures that the style sheets linked from the page name by "http://" addresses.
void runStyleSheetPictures(LineContext& line, ItemPageState& state);

}  // namespace lansong
