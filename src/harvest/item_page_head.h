#pragma once

#include "harvest/item_page_state.h"
#include "jobs/session.h"

namespace lansong {

// Status, identity, page, title, harvest and folder paths of the item, and its package folder.
void runItemPageHead(Session& session, ItemPageState& state);

// The job folder and the item folder from the save folder as it reads now.
void computeFolders(const Session& session, ItemPageState& state);

// Creates the item folder and its sub-folder `subFolderName` under sorted saving and returns the
// sub-folder's path; without sorted saving, returns the item folder.
Text prepareSectionFolder(const ItemPageState& state, const Text& subFolderName);

}  // namespace lansong
