#pragma once

#include "harvest/item_page_state.h"
#include "jobs/session.h"

namespace lansong {

// Saves the pictures that the style sheets linked from the page name by "http://" addresses.
void runStyleSheetPictures(Session& session, ItemPageState& state);

}  // namespace lansong
