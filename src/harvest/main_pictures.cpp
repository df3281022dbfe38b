#include "harvest/main_pictures.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/picture_rules.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

Text pictureAddress(const Text& match) {
    return stripSuffixes(cleanAddress(match), thumbnailSuffixes());
}

Text nameOf(bool sorted, const Text& address, int fileNumber) {
    return sorted ? textOfInt(fileNumber) + ".jpg" : fileNameOfAddress(address);
}

}  // namespace

bool takesMainPicture(const Text& match) {
    return findText(pictureAddress(match), ".jpg") != -1;
}

std::vector<PlannedDownload> plannedMainPictures(const TextList& pageMatches, bool sorted) {
    std::vector<PlannedDownload> planned;
    for (const Text& match : pageMatches) {
        const Text address = pictureAddress(match);
        if (findText(address, ".jpg") == -1) continue;
        planned.push_back({address, nameOf(sorted, address, static_cast<int>(planned.size()) + 1)});
    }
    return planned;
}

void runMainPictures(LineContext& line, ItemPageState& state) {
    const bool sorted = line.options().sortedSaving;
    line.report.status(GBK_TEXT("）正在下载主图与属性图……"));
    state.mainFolder = prepareSectionFolder(line.io, state, mainPicturesFolderName());
    line.report.progress(10);

    if (!toldAhead(state, ItemSection::main)) {
        // What a continued line saved before the stop is in its own folder.
        const Text& aheadTest = line.job.continued ? state.mainFolder : state.itemFolder;
        line.io.expect(certainDownloads(line.io, plannedMainPictures(state.pageMatches, sorted),
                                        aheadTest, state.mainFolder,
                                        sorted ? Naming::byCount : Naming::fixed));
    }

    int fileNumber = 1;
    for (const Text& match : state.pageMatches) {
        const Text address = pictureAddress(match);
        if (findText(address, ".jpg") == -1) continue;
        line.report.logged(address);
        const Text name = nameOf(sorted, address, fileNumber);
        const SaveOutcome saved =
            savePicture(line, state, address, name, state.itemFolder, state.mainFolder);
        if (saved == SaveOutcome::Downloaded || saved == SaveOutcome::Kept) ++fileNumber;
    }
}

}  // namespace lansong
