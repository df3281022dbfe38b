#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Fetches each description the page's plan names, saves its pictures, writes "详情.html" under
// sorted saving and keeps the description for the package.
void runDescriptionPictures(LineContext& line, ItemPageState& state);

// The offline description's file name in the description folder (sorted saving).
const Text& descriptionPageName();

}  // namespace lansong
