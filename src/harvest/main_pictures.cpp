#include "harvest/main_pictures.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "harvest/item_page_head.h"
#include "harvest/picture_rules.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/picture_download.h"

namespace lansong {

void runMainPictures(LineContext& line, ItemPageState& state) {
    const bool sorted = line.options().sortedSaving;
    line.report.status(GBK_TEXT("）正在下载主图与属性图……"));
    state.mainFolder = prepareSectionFolder(line.io, state, GBK_TEXT("主图及属性图\\"));
    line.report.progress(10);

    const auto pictureAddress = [](const Text& match) {
        return stripSuffixes(cleanAddress(match), thumbnailSuffixes());
    };
    const auto nameOf = [sorted](const Text& address, int fileNumber) {
        return sorted ? textOfInt(fileNumber) + ".jpg" : fileNameOfAddress(address);
    };

    std::vector<PlannedDownload> planned;
    for (const Text& match : state.pageMatches) {
        const Text address = pictureAddress(match);
        if (findText(address, ".jpg") == -1) continue;
        planned.push_back({address, nameOf(address, static_cast<int>(planned.size()) + 1)});
    }
    // What a continued line saved before the stop is in its own folder.
    const Text& aheadTest = line.job.continued ? state.mainFolder : state.itemFolder;
    line.io.expect(certainDownloads(line.io, planned, aheadTest, state.mainFolder,
                                    sorted ? Naming::byCount : Naming::fixed));

    int fileNumber = 1;
    for (const Text& match : state.pageMatches) {
        const Text address = pictureAddress(match);
        if (findText(address, ".jpg") == -1) continue;
        line.report.logged(address);
        const Text name = nameOf(address, fileNumber);
        const SaveOutcome saved =
            savePicture(line, state, address, name, state.itemFolder, state.mainFolder);
        if (saved == SaveOutcome::Downloaded || saved == SaveOutcome::Kept) ++fileNumber;
    }
}

}  // namespace lansong
