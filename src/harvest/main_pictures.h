#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Saves every page address that is a ".jpg" once its thumbnail suffix is gone, at full size.
void runMainPictures(LineContext& line, ItemPageState& state);

}  // namespace lansong
