// The worker of a direct picture line (see direct_picture_worker.h).
#include "jobs/direct_picture_worker.h"

#include "foundation/edge_encoding.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"

namespace lansong {

// For example "a.jpg_.webp" becomes "a.jpg".
Text directPictureAddress(const Text& line) {
    return removeText(line, "_.webp");
}

void directPictureWorker(LineContext& line) {
    JobReport& report = line.report;
    report.busy(true);
    report.status(GBK_TEXT("）正在下载，请稍等……"));
    report.progress(50);

    const Text pictureAddress = directPictureAddress(line.job.currentLine);
    report.logged(pictureAddress);
    const Text pictureFileName = fileNameOfAddress(pictureAddress);
    const Text& targetFolder = line.job.folder;

    if (!isUsableFileName(pictureFileName)) {
        failDownload(line, pictureAddress, reasonOf(ReasonKind::unusableName));
    } else if (!line.io.fileExists(targetFolder + pictureFileName)) {
        // Shown as 1 before the fetch and put back to 0 if it fails; a file already there leaves
        // the counter alone.
        report.counter(1);
        if (!downloadPicture(line, pictureAddress, targetFolder + pictureFileName)) {
            report.counter(0);
        }
    }

    report.progress(100);
    report.busy(false);
    report.progress(0);
}

}  // namespace lansong
