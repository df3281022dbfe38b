/*
 * Settles one picture by early returns, so the item's count moves only when a download is really
 * tried.
 */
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

}  // namespace lansong
