#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Status, identity, page, title, harvest and folder paths of the item, and its package folder.
void runItemPageHead(LineContext& line, ItemPageState& state);

// The job folder and the item folder from the save folder as it reads now.
void computeFolders(const LineContext& line, ItemPageState& state);

// Creates the item folder and its sub-folder `subFolderName` under sorted saving and returns the
// sub-folder's path; without sorted saving, returns the item folder.
Text prepareSectionFolder(LineIo& io, const ItemPageState& state, const Text& subFolderName);

}  // namespace lansong
