#include "jobs/direct_picture_worker.h"

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "jobs/job_loop.h"
#include "jobs/picture_download.h"
#include "shell/initial_texts.h"
#include "shell/window_helpers.h"

namespace lansong {
namespace {

Text newFilesText(int count) {
    return GBK_TEXT("新下载：") + textOfInt(count) + GBK_TEXT("个文件");
}

}  // namespace

void directPictureWorker(Session& session) {
    MainWindowModel& model = session.model;
    model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
    model.setText(Control::statusLabel, statusText(session, GBK_TEXT("）正在下载，请稍等……")));
    model.setNumber(Control::progressBar, 50);

    const Text pictureAddress = removeText(session.job.currentLine, "_.webp");
    appendToBox(model, Control::downloadLogBox, pictureAddress + "\r\n");
    const Text pictureFileName = fileNameOfAddress(pictureAddress);
    const Text targetFolder = jobFolderPath(session);

    if (!isUsableFileName(pictureFileName)) {
        countFailedPicture(session);
    } else if (!fileExists(targetFolder + pictureFileName)) {
        model.setText(Control::counterLabel, newFilesText(1));
        if (!downloadPicture(session, pictureAddress, targetFolder + pictureFileName)) {
            model.setText(Control::counterLabel, newFilesText(0));
        }
    }

    model.setNumber(Control::progressBar, 100);
    model.setText(Control::startButton, startCaption());
    finishLine(session);
    model.setNumber(Control::progressBar, 0);
}

}  // namespace lansong
