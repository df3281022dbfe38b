#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Status, identity, page, title, harvest and folder paths of the item, and its package folder.
// False when the page can't be had or holds neither a title nor a picture address (a login or
// verification page): then the line is reported and counted as failed, and no folder is made.
bool runItemPageHead(LineContext& line, ItemPageState& state);

// Whether the line's item folder is named by the clock: sorted saving of an address without an
// item id.
bool itemFolderNamedByClock(const Text& address, const JobOptions& options);
// The clock's part of such a folder's name, read now.
Text itemClockName(const Clock& clock);

// The sections' sub-folders of an item folder under sorted saving.
const Text& mainPicturesFolderName();
const Text& descriptionFolderName();
const Text& otherPicturesFolderName();

// The item folder's name from the line's address (the clock's part when the address names no
// item) and its page text as the head holds it; under sorted saving only.
Text itemFolderNameOf(const Text& address, const Text& clockName, const Text& pageText);

// Whether a page (its text as the head holds it) is one to harvest: it has a title that is not
// blank, or at least one picture address.
bool looksLikeItemPage(const Text& pageText, const TextList& pageMatches);

// The job folder and the item folder from the save folder as it reads now.
void computeFolders(const LineContext& line, ItemPageState& state);

// Creates the item folder and its sub-folder `subFolderName` under sorted saving and returns the
// sub-folder's path; without sorted saving, returns the item folder.
Text prepareSectionFolder(LineIo& io, const ItemPageState& state, const Text& subFolderName);

}  // namespace lansong
