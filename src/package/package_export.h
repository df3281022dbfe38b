// The data package steps inside the item page worker.
#pragma once

#include "harvest/item_page_state.h"
#include "jobs/session.h"

namespace lansong {

// The head's last step: chooses state.packageFolder and creates it.
void choosePackageFolder(Session& session, ItemPageState& state);

// The end of the description section: builds the item's record and rewrites the package file
// when the package option is on.
void exportItemPackage(Session& session, ItemPageState& state);

}  // namespace lansong
