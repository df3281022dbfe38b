// Testing, counting, fetching and writing one picture of an item page (see save_picture.h).
#include "harvest/save_picture.h"

#include "jobs/failures.h"
#include "jobs/picture_download.h"

namespace lansong {

SaveOutcome savePicture(LineContext& line, ItemPageState& state, const Text& address,
                        const Text& name, const Text& testFolder, const Text& targetFolder) {
    if (!isUsableFileName(name)) {
        failDownload(line, address, reasonOf(ReasonKind::unusableName));
        return SaveOutcome::Failed;
    }
    // Comes before the testFolder test: where both folders are one, a continued line's own file is
    // Kept rather than Skipped, and saveStyleSheetPictures numbers on past it.
    if (line.job.continued && line.io.fileExists(targetFolder + name)) return SaveOutcome::Kept;
    if (line.io.fileExists(testFolder + name)) return SaveOutcome::Skipped;
    ++state.newDownloadCount;
    line.report.counter(state.newDownloadCount);
    if (downloadPicture(line, address, targetFolder + name)) return SaveOutcome::Downloaded;
    --state.newDownloadCount;
    line.report.counter(state.newDownloadCount);
    return SaveOutcome::Failed;
}

void savePictures(LineContext& line, ItemPageState& state,
                  const std::vector<PlannedPicture>& pictures, SectionNaming naming,
                  const Text& testFolder, const Text& targetFolder,
                  const std::function<void(std::size_t index, const Text& name)>& saved) {
    const bool sorted = line.options().sortedSaving;
    int pictureNumber = 0;
    int fileNumber = 1;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const PlannedPicture& picture = pictures[i];
        ++pictureNumber;
        line.report.logged(picture.address);
        const Text name = pictureName(picture, sorted, naming, pictureNumber, fileNumber);
        const SaveOutcome outcome =
            savePicture(line, state, picture.address, name, testFolder, targetFolder);
        if (outcome != SaveOutcome::Downloaded && outcome != SaveOutcome::Kept) continue;
        if (saved) saved(i, name);
        ++fileNumber;
    }
}

}  // namespace lansong
