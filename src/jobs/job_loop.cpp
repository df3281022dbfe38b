/*
 * Runs a job as a relay between the main thread's timer and one worker at a time. startJob checks
 * the input, makes the job folder and arms dispatchTimer; dispatchTick disarms it, takes the line
 * at the cursor and starts its worker on a thread; finishLine moves the cursor on and arms the
 * timer again. When the cursor has passed the last line, the tick ends the job instead. They share
 * Session, whose current line and tag stay put while a worker runs, as no tick is due until
 * finishLine.
 */
#include "jobs/job_loop.h"

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "harvest/item_page_worker.h"
#include "jobs/direct_picture_worker.h"
#include "jobs/line_kind.h"
#include "package/package_import_worker.h"
#include "shell/initial_texts.h"
#include "shell/window_helpers.h"

namespace lansong {
namespace {

using WorkerRoutine = void (*)(Session&);

WorkerRoutine workerFor(LineKind kind) {
    switch (kind) {
        case LineKind::DirectPicture:
            return &directPictureWorker;
        case LineKind::DataPackageFile:
            return &packageImportWorker;
        case LineKind::ItemPage:
            return &itemPageWorker;
        case LineKind::Empty:
            break;
    }
    return nullptr;
}

// Each part is its own reading of the clock, taken in the order the parts are written, so a
// minute may turn between two of them.
Text jobFolderNameFor(int lineCount) {
    const int year = yearOf(currentTime());
    const int month = monthOf(currentTime());
    const int day = dayOf(currentTime());
    const int hour = hourOf(currentTime());
    const int minute = minuteOf(currentTime());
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
    session.job.jobFolderName.clear();
    model.setText(Control::statusLabel, statusText(session, message));
    enableStart(model);
    model.setText(Control::counterLabel, idleCounterText());
    session.jobActive = false;
}

// Whether the last character is a backslash. The byte 0x5C also ends some two-byte characters
// ("淺" is 9C 5C), and a folder whose name ends in one still needs its separator.
bool endsInBackslash(const Text& text) {
    bool last = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        last = byte == '\\';
        // A byte from 0x80 up leads a two-byte character, so its second byte is stepped over
        // unseen: 9C 5C leaves last false. A lone lead byte at the end counts as one, which keeps
        // the step within the text.
        at += byte >= 0x80 && at + 1 < text.size() ? 2 : 1;
    }
    return last;
}

Text finishedMessage(const Session& session) {
    Text message = GBK_TEXT("）全部下载完毕！");
    const int failed = session.tally.failedDownloads;
    if (failed > 0) message += GBK_TEXT("有") + textOfInt(failed) + GBK_TEXT("个图片下载失败。");
    return message;
}

}  // namespace

Text statusText(const Session& session, const Text& message) {
    return GBK_TEXT("（") + session.job.progressTag + message;
}

Text jobFolderPath(const Session& session) {
    Text folder = session.model.text(Control::saveFolderBox);
    // Save folder "D:\" gives "D:\name\" and "D:\pics" gives "D:\pics\name\".
    if (!endsInBackslash(folder)) folder += "\\";
    return folder + session.job.jobFolderName + "\\";
}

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
    // Locked until enableStart, so a second click cannot replace the lines of a running job.
    model.setEnabled(Control::itemUrlBox, false);
    model.setEnabled(Control::startButton, false);

    DownloadJob& job = session.job;
    job.lines = splitText(input, "\r\n");
    job.lineCount = textCount(job.lines);
    job.cursor = 1;
    job.jobFolderName = jobFolderNameFor(job.lineCount);
    session.tally.reset();
    session.combinedPackageText.clear();  // each job's combined package holds its own items
    session.jobAborted = false;

    model.setText(Control::statusLabel,
                  statusText(session, GBK_TEXT("）正在创建文件夹名为：") + job.jobFolderName));
    // The separator goes in even after a save folder that ends in one; paths read it as one.
    const Text folder = model.text(Control::saveFolderBox) + "\\" + job.jobFolderName;
    createFolder(folder);
    // What counts is that the folder is there now, so one that already existed serves as well.
    if (!fileExists(folder)) {
        model.setText(Control::statusLabel,
                      statusText(session, GBK_TEXT("）文件夹：《") + job.jobFolderName +
                                              GBK_TEXT("》创建失败！")));
        // The job never became active and no timer is armed, so endJob is not used; the name and
        // the controls are put back here.
        job.jobFolderName.clear();
        enableStart(model);
        showMessage(session.host, GBK_TEXT("无法创建文件夹：") + folder +
                                      GBK_TEXT("\r\n请检查保存位置是否存在、是否可以写入。"));
        return;
    }
    session.lastJobFolder = folder;
    // Set before the timer is armed: a tick that found it false would return with the timer off,
    // and the job would stand still.
    session.jobActive = true;
    model.setText(Control::statusLabel,
                  statusText(session, GBK_TEXT("）文件夹：《") + job.jobFolderName +
                                          GBK_TEXT("》已创建成功！")));
    model.setNumber(Control::dispatchTimer, 1);
}

void dispatchTick(Session& session) {
    MainWindowModel& model = session.model;
    // One tick per arming: left on, the timer could start a second worker while the first still
    // runs.
    model.setNumber(Control::dispatchTimer, 0);
    if (!session.jobActive) return;  // a stray tick with no job running
    DownloadJob& job = session.job;
    if (job.cursor > job.lineCount) {
        endJob(session, finishedMessage(session));
        return;
    }
    // The line and its tag are set before the thread starts, since the worker reads them from the
    // session.
    job.currentLine = textAt(job.lines, job.cursor);
    job.progressTag = textOfInt(job.cursor) + "/" + textOfInt(job.lineCount);
    const WorkerRoutine worker = workerFor(classifyLine(job.currentLine));
    if (worker == nullptr) {
        finishLine(session);  // an empty line is passed over
        return;
    }
    if (!session.threads.start([&session, worker] { worker(session); })) {
        // No worker will call finishLine, so the job has to be ended here.
        session.jobAborted = true;
        endJob(session, GBK_TEXT("）无法启动下载线程，任务已中止！"));
        showMessage(session.host, GBK_TEXT("无法启动下载线程，任务已中止。"));
    }
}

void finishLine(Session& session) {
    // The cursor moves first: were the timer armed before, a tick could hand out the same line
    // twice.
    ++session.job.cursor;
    session.model.setNumber(Control::dispatchTimer, 1);
}

}  // namespace lansong
