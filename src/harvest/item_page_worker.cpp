#include "harvest/item_page_worker.h"

#include <algorithm>
#include <set>

#include "foundation/bytes.h"
#include "harvest/description_pictures.h"
#include "harvest/item_memo_io.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/picture_rules.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/site_rules.h"

namespace lansong {
namespace {

// Item pages this far past the line in hand have their bodies fetched ahead.
constexpr int kLinesAhead = 2;

// What an item fetches after its page, each address once (the item keeps what it fetched), when
// the page passes the head: the descriptions, then the style sheets, as the sections that are on
// ask for them.
std::vector<Text> fetchesAfterPage(const Bytes& body, const Text& pageAddress, bool description,
                                   bool styleSheets) {
    std::vector<Text> following;
    // One copy of the page: the style sheets are read from it as sent, then the rest from it
    // changed in place as the head changes it.
    Text page = textOfBytes(body);
    TextList sheetMatches;
    if (styleSheets) sheetMatches = harvestMatches(page, addressPattern());
    replaceCharacterInPlace(page, ')', '"');
    if (!looksLikeItemPage(page, harvestMatches(page, addressPattern()))) return following;
    std::set<Text> seen{pageAddress, Text()};
    if (description) {
        for (const Text& address : descriptionAddresses(page)) {
            if (seen.insert(address).second) following.push_back(address);
        }
    }
    for (const Text& match : sheetMatches) {
        const Text address = styleSheetAddress(match);
        if (findText(address, ".css") != -1 && seen.insert(address).second) {
            following.push_back(address);
        }
    }
    return following;
}

// The pages of this item and of the next ones, and what each page names, may be fetched while
// this item runs. The next lines are taken to run with this line's options; a line that starts
// with others asks for what it needs itself.
void expectItemsAhead(LineContext& line) {
    const DownloadJob& job = line.job;
    const bool description = line.options().detailPictures;
    const bool styleSheets = line.options().otherPictures;
    std::vector<ExpectedFetch> upcoming;
    const int last = std::min({job.lineCount, textCount(job.lines), job.cursor + kLinesAhead});
    for (int n = std::max(job.cursor, 1); n <= last; ++n) {
        const Text& address = textAt(job.lines, n);
        if (classifyLine(address) != LineKind::ItemPage) continue;
        const auto index = static_cast<std::size_t>(n - 1);
        if (index < job.finishedBefore.size() && job.finishedBefore[index]) continue;
        upcoming.push_back({n, address, [address, description, styleSheets](const Bytes& body) {
                                return fetchesAfterPage(body, address, description, styleSheets);
                            }});
    }
    line.io.expectFetches(upcoming);
}

}  // namespace

void itemPageWorker(LineContext& outer, CombinedPackage& combinedPackage) {
    expectItemsAhead(outer);
    ItemMemoIo memo(outer.io);
    LineContext line{outer.report, outer.job, outer.tally, memo, outer.clock};
    const JobOptions& options = line.options();
    ItemPageState state;
    // A failed page runs no section: nothing of it is written, no folder and no record.
    if (runItemPageHead(line, state)) {
        if (options.mainPictures) runMainPictures(line, state);
        if (options.detailPictures) {
            runDescriptionPictures(line, state);
            exportItemPackage(line, state, combinedPackage);  // the description's end
        }
        if (options.otherPictures) runStyleSheetPictures(line, state);
    }
    line.report.progress(100);
    line.report.progress(0);
}

}  // namespace lansong
