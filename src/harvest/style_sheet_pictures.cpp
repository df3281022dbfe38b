// The style-sheet section (see style_sheet_pictures.h): each sheet read, its pictures saved.
#include "harvest/style_sheet_pictures.h"

#include "foundation/bytes.h"
#include "foundation/page_charset.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "sites/picture_rules.h"

namespace lansong {
namespace {

void saveStyleSheetPictures(LineContext& line, ItemPageState& state, const Text& address,
                            int sheet) {
    const bool sorted = line.options().sortedSaving;
    const FetchResult fetched = fetchReporting(line, address);
    Text styleSheet = textOfBytes(fetched.body);
    readPageText(styleSheet, fetched.contentType);
    const std::vector<PlannedPicture> pictures = styleSheetPictures(styleSheet);
    if (!planHandedOver(state, ItemSection::styleSheet(sheet))) {
        // What a continued line saved before the stop is in its own folder.
        const Text& aheadTest = line.job.continued ? state.otherFolder : state.itemFolder;
        line.io.expect(certainDownloads(
            line.io, plannedNames(pictures, sorted, SectionNaming::numbered), aheadTest,
            state.otherFolder, sorted ? Naming::byCount : Naming::fixed));
    }
    savePictures(line, state, pictures, SectionNaming::numbered, state.itemFolder,
                 state.otherFolder);
}

}  // namespace

void runStyleSheetPictures(LineContext& line, ItemPageState& state) {
    JobReport& report = line.report;
    report.progress(90);
    const std::vector<PlannedStyleSheet>& sheets = state.page.styleSheets;
    std::size_t next = 0;
    for (int j = 1; j <= state.page.pageAddresses; ++j) {
        computeFolders(line, state);
        state.otherFolder = prepareSectionFolder(line.io, state, otherPicturesFolderName());
        if (next >= sheets.size() || sheets[next].match != j) continue;
        const Text& address = sheets[next++].address;
        // Not clamped here: the view shows at most a full bar.
        report.progress(report.progressNow() + j);
        report.styleSheetRead(address);
        saveStyleSheetPictures(line, state, address, j);
    }
}

}  // namespace lansong
