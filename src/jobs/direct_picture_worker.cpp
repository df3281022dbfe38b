#include "jobs/direct_picture_worker.h"

#include "foundation/edge_encoding.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"
#include "jobs/site_rules.h"

namespace lansong {

namespace {

// The picture a direct line names, and the name it is saved under.
Text pictureAddressOf(const Text& line) {
    return removeText(line, "_.webp");
}

// At the first of a run of direct picture lines, the run's downloads are told to the I/O, so
// that they may be fetched ahead; the lines after it are then expected already.
void expectDirectRun(LineContext& line) {
    const DownloadJob& job = line.job;
    if (job.cursor > 1 &&
        classifyLine(textAt(job.lines, job.cursor - 1)) == LineKind::DirectPicture) {
        return;
    }
    std::vector<PlannedDownload> planned;
    for (int n = job.cursor; n <= job.lineCount; ++n) {
        const Text& next = textAt(job.lines, n);
        if (classifyLine(next) != LineKind::DirectPicture) break;
        const Text address = pictureAddressOf(next);
        planned.push_back({address, fileNameOfAddress(address)});
    }
    const Text& folder = job.folder;
    line.io.expect(certainDownloads(line.io, planned, folder, folder, Naming::fixed));
}

}  // namespace

void directPictureWorker(LineContext& line) {
    JobReport& report = line.report;
    expectDirectRun(line);
    report.busy(true);
    report.status(GBK_TEXT("）正在下载，请稍等……"));
    report.progress(50);

    const Text pictureAddress = pictureAddressOf(line.job.currentLine);
    report.logged(pictureAddress);
    const Text pictureFileName = fileNameOfAddress(pictureAddress);
    const Text& targetFolder = line.job.folder;

    if (!isUsableFileName(pictureFileName)) {
        failDownload(line, pictureAddress, reasonOf(ReasonKind::unusableName));
    } else if (!line.io.fileExists(targetFolder + pictureFileName)) {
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
