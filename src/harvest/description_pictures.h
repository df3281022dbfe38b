#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Fetches the description from each source the page names, saves its pictures, writes
// "详情.html" under sorted saving, keeps the description for the package and exports the package.
void runDescriptionPictures(LineContext& line, ItemPageState& state);

// The description addresses that the page text (as the head holds it) names, in the order they
// are fetched; an empty one is not fetched.
TextList descriptionAddresses(const Text& pageText);

}  // namespace lansong
