#include "harvest/style_sheet_pictures.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/picture_rules.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

// The test and the extension look at the match as it stands, quotes and all.
Text nameOf(bool sorted, const Text& match, int fileNumber) {
    return sorted ? textOfInt(fileNumber) + pictureExtension(match)
                  : fileNameOfAddress(cleanAddress(match));
}

std::vector<PlannedDownload> plannedFrom(const TextList& matches, bool sorted) {
    std::vector<PlannedDownload> planned;
    for (const Text& match : matches) {
        if (!isPictureAddress(match)) continue;
        const int number = static_cast<int>(planned.size()) + 1;
        planned.push_back({cleanAddress(match), nameOf(sorted, match, number)});
    }
    return planned;
}

void saveStyleSheetPictures(LineContext& line, ItemPageState& state, const Text& styleSheet,
                            int sheet) {
    const bool sorted = line.options().sortedSaving;
    const TextList matches = harvestMatches(styleSheet, styleSheetPattern());
    if (!toldAhead(state, ItemSection::styleSheet(sheet))) {
        // What a continued line saved before the stop is in its own folder.
        const Text& aheadTest = line.job.continued ? state.otherFolder : state.itemFolder;
        line.io.expect(certainDownloads(line.io, plannedFrom(matches, sorted), aheadTest,
                                        state.otherFolder,
                                        sorted ? Naming::byCount : Naming::fixed));
    }

    int fileNumber = 1;
    for (const Text& match : matches) {
        if (!isPictureAddress(match)) continue;
        const Text address = cleanAddress(match);
        line.report.logged(address);
        const Text name = nameOf(sorted, match, fileNumber);
        const SaveOutcome saved =
            savePicture(line, state, address, name, state.itemFolder, state.otherFolder);
        if (saved == SaveOutcome::Downloaded || saved == SaveOutcome::Kept) ++fileNumber;
    }
}

}  // namespace

std::vector<PlannedDownload> plannedStyleSheetPictures(const Text& styleSheet, bool sorted) {
    return plannedFrom(harvestMatches(styleSheet, styleSheetPattern()), sorted);
}

Text styleSheetAddress(const Text& match) {
    return stripSuffixes(cleanAddress(match), styleSheetSuffixes());
}

bool namesStyleSheet(const Text& match) {
    return findText(styleSheetAddress(match), ".css") != -1;
}

void runStyleSheetPictures(LineContext& line, ItemPageState& state) {
    JobReport& report = line.report;
    report.progress(90);
    const NumberedMatches& matches = state.sheetMatches;
    // Every match readies the folder, the first one for them all.
    if (matches.count > 0) {
        computeFolders(line, state);
        state.otherFolder = prepareSectionFolder(line.io, state, otherPicturesFolderName());
    }
    for (const auto& [j, match] : matches.taken) {
        const Text address = styleSheetAddress(match);
        computeFolders(line, state);
        state.otherFolder = prepareSectionFolder(line.io, state, otherPicturesFolderName());
        // Not clamped here: the view shows at most a full bar.
        report.progress(report.progressNow() + j);
        report.styleSheetRead(address);
        saveStyleSheetPictures(line, state, textOfBytes(fetchOrReport(line, address)), j);
    }
}

}  // namespace lansong
