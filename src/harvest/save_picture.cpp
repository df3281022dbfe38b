#include "harvest/save_picture.h"

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "jobs/picture_download.h"
#include "shell/window_helpers.h"

namespace lansong {

void logAddress(Session& session, const Text& address) {
    appendToBox(session.model, Control::downloadLogBox, address + "\r\n");
}

Text newDownloadsText(int count) {
    return GBK_TEXT("新下载：") + textOfInt(count) + GBK_TEXT("个文件");
}

SaveOutcome savePicture(Session& session, ItemPageState& state, const Text& address,
                        const Text& name, const Text& testFolder, const Text& targetFolder) {
    if (!isUsableFileName(name)) {
        countFailedPicture(session);
        return SaveOutcome::Failed;
    }
    if (fileExists(testFolder + name)) return SaveOutcome::Skipped;
    ++state.newDownloadCount;
    session.model.setText(Control::counterLabel, newDownloadsText(state.newDownloadCount));
    if (downloadPicture(session, address, targetFolder + name)) return SaveOutcome::Downloaded;
    --state.newDownloadCount;
    session.model.setText(Control::counterLabel, newDownloadsText(state.newDownloadCount));
    return SaveOutcome::Failed;
}

}  // namespace lansong
