// The one step that tests, counts, fetches and writes a picture of an item page.
#pragma once

#include <functional>
#include <vector>

#include "foundation/text.h"
#include "harvest/item_page_state.h"
#include "harvest/picture_names.h"
#include "jobs/line_context.h"

namespace lansong {

// Kept: a continued job's line finds the picture it saved before the stop in targetFolder.
enum class SaveOutcome { Downloaded, Kept, Skipped, Failed };

// Skipped when testFolder + name exists. Otherwise the item's count goes up and shows on
// counterLabel, and the picture is fetched into targetFolder + name; a fetch or write that
// fails leaves no file and takes the count back.
SaveOutcome savePicture(LineContext& line, ItemPageState& state, const Text& address,
                        const Text& name, const Text& testFolder, const Text& targetFolder);

// Each picture in turn: listed in the log, named by `naming`, and saved; the pictures met and
// the downloads made are counted for the names. `saved` hears each picture that is in place
// (downloaded or kept) under its name.
void savePictures(LineContext& line, ItemPageState& state,
                  const std::vector<PlannedPicture>& pictures, SectionNaming naming,
                  const Text& testFolder, const Text& targetFolder,
                  const std::function<void(std::size_t index, const Text& name)>& saved = {});

}  // namespace lansong
