// The one step that logs, tests, counts, fetches and writes a picture of an item page.
#pragma once

#include "foundation/text.h"
#include "harvest/item_page_state.h"
#include "jobs/session.h"

namespace lansong {

enum class SaveOutcome { Downloaded, Skipped, Failed };

// Appends the address and CR LF to downloadLogBox.
void logAddress(Session& session, const Text& address);

// Skipped when testFolder + name exists. Otherwise the item's count goes up and shows on
// counterLabel, and the picture is fetched into targetFolder + name; a fetch or write that
// fails leaves no file and takes the count back.
SaveOutcome savePicture(Session& session, ItemPageState& state, const Text& address,
                        const Text& name, const Text& testFolder, const Text& targetFolder);

// "新下载：N个文件".
Text newDownloadsText(int count);

}  // namespace lansong
