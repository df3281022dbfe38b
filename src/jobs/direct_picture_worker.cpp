#include "jobs/direct_picture_worker.h"

#include "foundation/edge_encoding.h"
#include "jobs/failures.h"
#include "jobs/line_steps.h"
#include "jobs/picture_download.h"
#include "model/initial_texts.h"

namespace lansong {

void directPictureWorker(LineContext& line) {
    MainWindowModel& model = line.model;
    model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
    model.setText(Control::statusLabel, statusText(line.job, GBK_TEXT("）正在下载，请稍等……")));
    model.setNumber(Control::progressBar, 50);

    const Text pictureAddress = removeText(line.job.currentLine, "_.webp");
    logAddress(model, pictureAddress);
    const Text pictureFileName = fileNameOfAddress(pictureAddress);
    const Text targetFolder = jobFolderPath(model, line.job);

    if (!isUsableFileName(pictureFileName)) {
        failDownload(line, pictureAddress, unusableNameText());
    } else if (!line.io.fileExists(targetFolder + pictureFileName)) {
        model.setText(Control::counterLabel, newDownloadsText(1));
        if (!downloadPicture(line, pictureAddress, targetFolder + pictureFileName)) {
            model.setText(Control::counterLabel, newDownloadsText(0));
        }
    }

    model.setNumber(Control::progressBar, 100);
    model.setText(Control::startButton, startCaption());
    model.setNumber(Control::progressBar, 0);
    finishLine(line.job, model);
}

}  // namespace lansong
