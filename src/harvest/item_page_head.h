#pragma once

#include "harvest/item_page_state.h"
#include "jobs/line_context.h"
#include "sites/page_plan.h"

namespace lansong {

// Status, identity, page, its reading by its shape, title and folder paths of the item, and its
// package folder. False when the page can't be had, holds neither a title nor a picture address
// (a login or verification page) or holds pictures no shape reads and names nothing else: then
// the line is reported and counted as failed, and no folder is made.
// A saved page's line is read from its file; its documents go into `memo`, when given, as
// fetched already.
class ItemMemoIo;
bool runItemPageHead(LineContext& line, ItemPageState& state, ItemMemoIo* memo = nullptr);

// Whether the line's item folder may be named by the clock: sorted saving of an address without
// an item id (the page may still name its item).
bool itemFolderNamedByClock(const Text& address, const JobOptions& options);
// The clock's part of such a folder's name, read now.
Text itemClockName(const Clock& clock);

// The sections' sub-folders of an item folder under sorted saving.
const Text& mainPicturesFolderName();
const Text& descriptionFolderName();
const Text& otherPicturesFolderName();

// The item folder's name from the line's address, the clock's part (used when neither the
// address nor the page names the item) and the page as its shape read it; under sorted saving
// only.
Text itemFolderNameOf(const Text& address, const Text& clockName, const PagePlan& page);

// The job folder and the item folder from the save folder as it reads now.
void computeFolders(const LineContext& line, ItemPageState& state);

// Creates the item folder and its sub-folder `subFolderName` under sorted saving and returns the
// sub-folder's path; without sorted saving, returns the item folder.
Text prepareSectionFolder(LineIo& io, const ItemPageState& state, const Text& subFolderName);

// The hidden name under which a page of no known shape is kept in the job folder, for the user to
// send in.
Text keptPageName(int line);

}  // namespace lansong
