// The one step that tests, counts, fetches and writes a picture of an item page.
#pragma once

#include "foundation/text.h"
#include "harvest/item_page_state.h"
#include "jobs/line_context.h"

namespace lansong {

// Kept: a continued job's line finds the picture it saved before the stop in targetFolder.
enum class SaveOutcome { Downloaded, Kept, Skipped, Failed };

// Skipped when testFolder + name exists. Otherwise the item's count goes up and shows on
// counterLabel, and the picture is fetched into targetFolder + name; a fetch or write that
// fails leaves no file and takes the count back.
SaveOutcome savePicture(LineContext& line, ItemPageState& state, const Text& address,
                        const Text& name, const Text& testFolder, const Text& targetFolder);

}  // namespace lansong
