#include "dispatch/job_loop.h"

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "harvest/item_page_worker.h"
#include "jobs/direct_picture_worker.h"
#include "jobs/failures.h"
#include "jobs/line_kind.h"
#include "jobs/line_steps.h"
#include "jobs/picture_download.h"
#include "model/initial_texts.h"
#include "model/window_helpers.h"
#include "package/package_import_worker.h"

namespace lansong {
namespace {

using WorkerRoutine = void (*)(Session&);

void runDirectPicture(Session& session) {
    LineContext line = session.lineContext();
    directPictureWorker(line);
}

void runPackageImport(Session& session) {
    LineContext line = session.lineContext();
    packageImportWorker(line);
}

void runItemPage(Session& session) {
    LineContext line = session.lineContext();
    itemPageWorker(line, session.combinedPackage);
}

WorkerRoutine workerFor(LineKind kind) {
    switch (kind) {
        case LineKind::DirectPicture:
            return &runDirectPicture;
        case LineKind::DataPackageFile:
            return &runPackageImport;
        case LineKind::ItemPage:
            return &runItemPage;
        case LineKind::Empty:
            break;
    }
    return nullptr;
}

// Each part is its own reading of the clock, taken in the order the parts are written, so a
// minute may turn between two of them.
Text jobFolderNameFor(const Clock& clock, int lineCount) {
    const int year = yearOf(clock.now());
    const int month = monthOf(clock.now());
    const int day = dayOf(clock.now());
    const int hour = hourOf(clock.now());
    const int minute = minuteOf(clock.now());
    return textOfInt(year) + textOfInt(month) + textOfInt(day) + textOfInt(hour) +
           textOfInt(minute) + GBK_TEXT("共淘图") + textOfInt(lineCount) + GBK_TEXT("个地址");
}

void enableStart(MainWindowModel& model) {
    model.setText(Control::startButton, startCaption());
    model.setEnabled(Control::startButton, true);
    model.setEnabled(Control::itemUrlBox, true);
}

void endJob(Session& session, const Text& message) {
    MainWindowModel& model = session.model;
    session.foundationIo.forgetAhead();
    session.job.jobFolderName.clear();
    model.setText(Control::statusLabel, statusText(session.job, message));
    enableStart(model);
    model.setText(Control::counterLabel, idleCounterText());
    session.jobActive = false;
}

// Failed lines (addresses of which nothing could be done) are named beside failed pictures.
Text finishedMessage(const Session& session) {
    Text message = GBK_TEXT("）全部下载完毕！");
    const int lines = session.tally.failedLines;
    const int pictures = session.tally.failedDownloads;
    if (lines > 0) {
        message += GBK_TEXT("有") + textOfInt(lines) + GBK_TEXT("个地址处理失败");
        message += pictures > 0 ? GBK_TEXT("，") : GBK_TEXT("。");
    }
    if (pictures > 0) {
        message += GBK_TEXT("有") + textOfInt(pictures) + GBK_TEXT("个图片下载失败。");
    }
    return message;
}

}  // namespace

void startJob(Session& session) {
    MainWindowModel& model = session.model;
    if (!model.checked(Control::mainImagesOption) && !model.checked(Control::detailImagesOption) &&
        !model.checked(Control::otherImagesOption)) {
        showMessage(session.host, GBK_TEXT("您还未选择要下载的是主图或细节图或其他图片呢！？"));
        return;
    }
    const Text input = model.text(Control::itemUrlBox);
    if (findText(input, ".") == -1) {
        showMessage(session.host, GBK_TEXT("宝贝链接还未输入！"));
        return;
    }
    model.setEnabled(Control::itemUrlBox, false);
    model.setEnabled(Control::startButton, false);

    DownloadJob& job = session.job;
    job.lines = splitText(input, "\r\n");
    job.lineCount = textCount(job.lines);
    job.cursor = 1;
    job.jobFolderName = jobFolderNameFor(session.clock, job.lineCount);
    session.tally.reset();
    session.combinedPackage.clear();  // each job's combined package holds its own items
    session.jobAborted = false;

    model.setText(Control::statusLabel,
                  statusText(session.job, GBK_TEXT("）正在创建文件夹名为：") + job.jobFolderName));
    // The separator goes in even after a save folder that ends in one; paths read it as one.
    const Text saveFolder = model.text(Control::saveFolderBox);
    const Text folder = saveFolder + "\\" + job.jobFolderName;
    // The job folder must be a folder of its own: an entry of its name that is a symlink (or
    // anything but a folder) fails like a folder that can't be made.
    session.io->workBelow(saveFolder);
    if (!session.io->createFolder(folder)) {
        model.setText(Control::statusLabel,
                      statusText(session.job, GBK_TEXT("）文件夹：《") + job.jobFolderName +
                                                  GBK_TEXT("》创建失败！")));
        job.jobFolderName.clear();
        enableStart(model);
        showMessage(session.host, GBK_TEXT("无法创建文件夹：") + displayPath(folder) +
                                      GBK_TEXT("\r\n请检查保存位置是否存在、是否可以写入。"));
        return;
    }
    session.lastJobFolder = folder;
    session.jobActive = true;
    model.setText(Control::statusLabel,
                  statusText(session.job, GBK_TEXT("）文件夹：《") + job.jobFolderName +
                                              GBK_TEXT("》已创建成功！")));
    model.setNumber(Control::dispatchTimer, 1);
}

void dispatchTick(Session& session) {
    MainWindowModel& model = session.model;
    model.setNumber(Control::dispatchTimer, 0);
    if (!session.jobActive) return;  // a stray tick with no job running
    DownloadJob& job = session.job;
    if (job.cursor > job.lineCount) {
        // What the combined package's paced writes left unwritten goes to disk before the end.
        const WriteResult written = session.combinedPackage.flush(*session.io);
        if (!written.succeeded()) {
            LineContext line = session.lineContext();
            failWrite(line, session.combinedPackage.path(), written.failure);
        }
        endJob(session, finishedMessage(session));
        return;
    }
    job.currentLine = textAt(job.lines, job.cursor);
    job.progressTag = textOfInt(job.cursor) + "/" + textOfInt(job.lineCount);
    const WorkerRoutine worker = workerFor(classifyLine(job.currentLine));
    if (worker == nullptr) {
        finishLine(job, model);  // an empty line is passed over
        return;
    }
    if (!session.threads.start([&session, worker] { worker(session); })) {
        session.jobAborted = true;
        endJob(session, GBK_TEXT("）无法启动下载线程，任务已中止！"));
        showMessage(session.host, GBK_TEXT("无法启动下载线程，任务已中止。"));
    }
}

}  // namespace lansong
