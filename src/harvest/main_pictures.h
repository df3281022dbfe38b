#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves the item's main pictures (numbered), its property pictures (each by its own name) and its
// videos, as the page's plan lists them.
void runMainPictures(LineContext& line, ItemPageState& state);

// The sorted name of the item's `n`th video (1-based): "主图视频.mp4", "主图视频2.mp4" …
PlannedPicture videoPicture(const Text& address, int n);

// Whether the section takes a page match: a ".jpg" once cleaned and without its thumbnail mark.
bool takesMainPicture(const Text& match);

}  // namespace lansong
