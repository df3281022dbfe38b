// The job loop (see job.h): the job folder and record at its start, each line run by the worker
// of its kind with what was foreseen for it, the tallies and the end.
#include "dispatch/job.h"

#include "dispatch/line_file_recorder.h"

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_worker.h"
#include "jobs/direct_picture_worker.h"
#include "jobs/failures.h"
#include "jobs/line_kinds.h"
#include "jobs/line_steps.h"
#include "package/package_file.h"
#include "package/package_import_worker.h"
#include "sites/site_rules.h"

namespace lansong {
namespace {

// Each part is its own reading of the clock, taken in the order the parts are written, so a
// minute may turn between two of them.
Text jobFolderNameFor(const Clock& clock, int lineCount) {
    // The numbers go in without padding: month 3, day 5, 9:07 add 3597 after the year, and 12
    // lines end the name with 共淘图12个地址.
    const int year = yearOf(clock.now());
    const int month = monthOf(clock.now());
    const int day = dayOf(clock.now());
    const int hour = hourOf(clock.now());
    const int minute = minuteOf(clock.now());
    return textOfInt(year) + textOfInt(month) + textOfInt(day) + textOfInt(hour) +
           textOfInt(minute) + GBK_TEXT("共淘图") + textOfInt(lineCount) + GBK_TEXT("个地址");
}

// Failed lines (addresses of which nothing could be done) are named beside failed pictures.
Text finishedMessage(const JobTally& tally) {
    // With 2 failed lines and 3 failed pictures the tail reads 有2个地址处理失败，有3个图片下载失败。 The comma
    // joins the halves; with no failed picture the first half closes with its own full stop.
    Text message = GBK_TEXT("）全部下载完毕！");
    const int lines = tally.failedLines;
    const int pictures = tally.failedDownloads;
    if (lines > 0) {
        message += GBK_TEXT("有") + textOfInt(lines) + GBK_TEXT("个地址处理失败");
        message += pictures > 0 ? GBK_TEXT("，") : GBK_TEXT("。");
    }
    if (pictures > 0) {
        message += GBK_TEXT("有") + textOfInt(pictures) + GBK_TEXT("个图片下载失败。");
    }
    return message;
}

// The end of a job stopped at a wall: what to do to go on.
Text wallMessage(const MetWall& wall) {
    const Text what = wall.wall == Wall::login ? GBK_TEXT("需要登录") : GBK_TEXT("需要通过验证");
    return GBK_TEXT("）第") + textOfInt(wall.line) + GBK_TEXT("个地址") + what +
           GBK_TEXT("，任务已暂停：请在浏览器中打开") + textOfUtf8(wall.address) +
           GBK_TEXT("，通过后继续此任务。");
}

// 7 gives 07, 12 stays 12.
Text twoDigits(int value) {
    return (value < 10 ? "0" : "") + textOfInt(value);
}

// When a job started, as the user reads it when the job is continued.
Text startTimeText(const DateTime& t) {
    return textOfInt(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + " " +
           twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

}  // namespace

Job::Job(JobSetup setup, HttpClient& http, const Clock& clock, int parallel)
    : saveFolder_(std::move(setup.saveFolder)),
      clock_(clock),
      ownIo_(std::make_unique<FoundationIo>(http, report_, job_)),
      io_(*ownIo_),
      continued_(std::move(setup.continued)),
      keepGoing_(setup.keepGoing),
      nextOptions_(setup.options) {
    ownIo_->setParallel(parallel, kParallelPerHost);
    report_.setTag(setup.statusTag);
    job_.lines = std::move(setup.lines);
    job_.lineCount = textCount(job_.lines);
    job_.optionsMayChange = setup.optionsMayChange;
    states_.assign(static_cast<std::size_t>(job_.lineCount), LineState::notStarted);
}

Job::Job(JobSetup setup, LineIo& io, const Clock& clock)
    : saveFolder_(std::move(setup.saveFolder)),
      clock_(clock),
      io_(io),
      continued_(std::move(setup.continued)),
      keepGoing_(setup.keepGoing),
      nextOptions_(setup.options) {
    report_.setTag(setup.statusTag);
    job_.lines = std::move(setup.lines);
    job_.lineCount = textCount(job_.lines);
    job_.optionsMayChange = setup.optionsMayChange;
    states_.assign(static_cast<std::size_t>(job_.lineCount), LineState::notStarted);
}

Job::~Job() = default;

// A line already running isn't touched, since runLine() copies the options into job_.options as it
// starts. A continued job's lines take theirs from the record instead.
void Job::setOptions(const JobOptions& options) {
    const std::lock_guard<std::mutex> lock(mutex_);
    nextOptions_ = options;
}

JobOptions Job::options() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return nextOptions_;
}

LineState Job::lineState(int line) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A number outside 1 to the line count, 0 included, reads as not started rather than as an
    // error.
    if (line < 1 || line > static_cast<int>(states_.size())) return LineState::notStarted;
    return states_[static_cast<std::size_t>(line - 1)];
}

bool Job::begin() {
    if (continued_) {
        const RecordedJob& recorded = continued_->recorded;
        job_.jobFolderName = continued_->folderName;
        report_.status(GBK_TEXT("）继续") + recorded.startTime + GBK_TEXT("开始的任务（") +
                       recorded.id + GBK_TEXT("），") + textOfInt(recorded.doneLines()) + "/" +
                       textOfInt(job_.lineCount) + GBK_TEXT("个地址已完成。"));
    } else {
        job_.jobFolderName = jobFolderNameFor(clock_, job_.lineCount);
        report_.status(GBK_TEXT("）正在创建文件夹名为：") + job_.jobFolderName);
    }
    // The separator goes in even after a save folder that ends in one; paths read it as one.
    folder_ = saveFolder_ + "\\" + job_.jobFolderName;
    Text withSeparator = saveFolder_;
    if (!endsInBackslash(withSeparator)) withSeparator += "\\";
    job_.folder = withSeparator + job_.jobFolderName + "\\";
    // The job folder must be a folder of its own: an entry of its name that is a symlink (or
    // anything but a folder) fails like a folder that can't be made.
    io_.workBelow(saveFolder_);
    // The record goes where the job's files go: through the file system, below the save folder.
    if (ownIo_) {
        const Text id = continued_ ? continued_->recorded.id : newJobId();
        record_ = std::make_unique<JobRecordWriter>(FolderTree(saveFolder_),
                                                    job_.folder + jobRecordFileName(), id);
        if (continued_) record_->startsAfter(continued_->recordBytes);
        // A job that another process runs is left to it, and nothing in its folder is touched.
        if (continued_ && record_->claim() == JobRecordWriter::Claim::heldElsewhere) {
            heldElsewhere_ = true;
            report_.status(GBK_TEXT("）这个任务正在另一个程序中运行，未做任何改动。"));
            return false;
        }
    }
    if (!io_.createFolder(folder_)) {
        report_.status(GBK_TEXT("）文件夹：《") + job_.jobFolderName + GBK_TEXT("》创建失败！"));
        return false;
    }
    if (!continued_) {
        report_.status(GBK_TEXT("）文件夹：《") + job_.jobFolderName + GBK_TEXT("》已创建成功！"));
    }
    if (continued_) {
        job_.continued = true;
        const RecordedJob& recorded = continued_->recorded;
        for (int line = 1; line <= recorded.lineCount(); ++line) {
            job_.finishedBefore.push_back(recorded.line(line) != nullptr &&
                                          recorded.line(line)->done());
        }
    }
    if (record_) {
        if (!continued_) {
            static_cast<void>(record_->claim());  // a new id: no other run has it
            recordedOptions_ = options();
            static_cast<void>(
                record_->jobStarted(startTimeText(clock_.now()), recordedOptions_, job_.lines));
        }
        reportRecordFailure();
    }
    return true;
}

void Job::reportRecordFailure() {
    if (recordFailureReported_) return;
    if (record_->full()) {
        recordFailureReported_ = true;
        report_.failed(
            FailureScope::download, displayPath(record_->path()),
            reasonOf(ReasonKind::recordFull, static_cast<int>(kMaxJobRecordBytes >> 20)));
        return;
    }
    if (record_->firstFailure() == WriteFailure::none) return;
    recordFailureReported_ = true;
    report_.failed(FailureScope::download, displayPath(record_->path()),
                   reasonOf(record_->firstFailure()));
}

const RecordedLine* Job::recordedLine(int line) const {
    return continued_ ? continued_->recorded.line(line) : nullptr;
}

void Job::takeFinishedLine(int line, const RecordedLine& recorded) {
    const Text packagePath = job_.folder + combinedPackageFileName();
    for (const Text& record : recorded.packageRecords)
        combinedPackage_.restore(record, packagePath);
    tally_.newFiles += recorded.newFiles;
    newFilesBefore_ += recorded.newFiles;
    ++linesDone_;
    const std::lock_guard<std::mutex> lock(mutex_);
    states_[static_cast<std::size_t>(line - 1)] = LineState::finished;
}

void Job::runLine(int line, const RecordedLine* recorded, std::set<Text> notAsRecorded) {
    job_.cursor = line;
    job_.currentLine = textAt(job_.lines, line);
    job_.options = continued_ ? continued_->recorded.optionsOfLine(line) : options();
    // A line continued in the folder it started in keeps its clock-named item folder.
    job_.itemClockName.clear();
    const LineKind kind = classifyLine(job_.currentLine);
    if ((kind == LineKind::ItemPage || kind == LineKind::SavedPage) &&
        itemFolderNamedByClock(job_.currentLine, job_.options)) {
        job_.itemClockName = recorded != nullptr && recorded->started ? recorded->itemClockName
                                                                      : itemClockName(clock_);
        if (job_.itemClockName.empty()) job_.itemClockName = itemClockName(clock_);
    }
    // The record says how a line starts only where the options before it do not say it, or
    // where the clock names its item folder.
    if (record_ &&
        (!job_.itemClockName.empty() || (!continued_ && job_.options != recordedOptions_))) {
        static_cast<void>(record_->lineStarted(line, job_.options, job_.itemClockName));
        recordedOptions_ = job_.options;
        reportRecordFailure();
    }
    report_.beginLine(line, job_.lineCount);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        states_[static_cast<std::size_t>(line - 1)] = LineState::running;
    }
    // What an earlier run of the line saved stays the line's: its record counts it on.
    const int earlierFiles = recorded != nullptr && recorded->ended ? recorded->newFiles : 0;
    tally_.newFiles += earlierFiles;
    newFilesBefore_ += earlierFiles;
    const int failedLinesBefore = tally_.failedLines;
    const int wallsBefore = tally_.walls;
    const int failedDownloadsBefore = tally_.failedDownloads;
    const int newFilesBefore = tally_.newFiles;
    const std::size_t packageRecordsBefore = combinedPackage_.recordCount();
    LineContext context{report_, job_, tally_, io_, clock_};
    linesAhead_.foresee(context);
    LineFileRecorder files(io_, job_.folder, job_.folder + combinedPackageFileName(),
                           continued_.has_value(),
                           recorded != nullptr ? recorded->files : std::vector<RecordedFile>(),
                           std::move(notAsRecorded));
    LineContext worker{report_, job_, tally_, files, clock_};
    if (job_.currentLine.size() > kMostLineBytes) {
        failLine(worker, GBK_TEXT("）这一行太长，不是地址，已跳过。"), job_.currentLine,
                 reasonOf(ReasonKind::lineTooLong, static_cast<int>(kMostLineBytes >> 10)));
    } else {
        switch (classifyLine(job_.currentLine)) {
            case LineKind::DirectPicture:
                directPictureWorker(worker);
                break;
            case LineKind::DataPackageFile:
                packageImportWorker(worker);
                break;
            case LineKind::ItemPage:
                itemPageWorker(worker, combinedPackage_, linesAhead_.planOf(line));
                break;
            case LineKind::SavedPage:
                itemPageWorker(worker, combinedPackage_);
                break;
            case LineKind::Empty:
                break;  // passed over
        }
    }
    LineEnd end;
    end.line = line;
    end.state = tally_.failedLines > failedLinesBefore ? LineState::failed : LineState::finished;
    end.downloadFailed = tally_.failedDownloads > failedDownloadsBefore;
    if (end.state == LineState::finished && !end.downloadFailed) ++linesDone_;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        states_[static_cast<std::size_t>(line - 1)] = end.state;
    }
    // A line not done runs again whatever the record says: it is told only when it has files
    // to be checked then.
    const TextList packageRecords = combinedPackage_.recordsFrom(packageRecordsBefore);
    const std::vector<RecordedFile> lineFiles = files.files();
    const bool done = end.state == LineState::finished && !end.downloadFailed;
    const int newFiles = earlierFiles + tally_.newFiles - newFilesBefore;
    // A direct line done, with the one file its address names or none, goes into a run: a
    // list of a million pictures gets a record not much longer than itself.
    const bool ownFileOnly =
        lineFiles.empty() ||
        (lineFiles.size() == 1 && lineFiles[0].path == directLinesOwnFile(job_.currentLine));
    if (record_ && done && packageRecords.empty() && ownFileOnly &&
        classifyLine(job_.currentLine) == LineKind::DirectPicture) {
        static_cast<void>(record_->directLineDone(
            line, lineFiles.empty() ? std::nullopt : std::optional<ContentMark>(lineFiles[0].mark),
            newFiles > 0));
        reportRecordFailure();
    } else if (record_ && (done || !lineFiles.empty() || !packageRecords.empty())) {
        static_cast<void>(record_->lineEnded(end, newFiles, packageRecords, lineFiles));
        reportRecordFailure();
    }
    report_.lineEnded(end);
    if (tally_.walls > wallsBefore) {
        // Whatever fetches ahead waits for the walled host asks it nothing more.
        io_.metWall(job_.currentLine, tally_.firstWall);
        if (!keepGoing_) stoppedAtWall_ = true;
    }
}

void Job::run() {
    for (int line = 1; line <= job_.lineCount && !stoppedAtWall_; ++line) {
        const RecordedLine* recorded = recordedLine(line);
        // A finished line is left be only while its files are what it wrote.
        std::set<Text> notAsRecorded;
        if (recorded != nullptr) {
            notAsRecorded =
                filesNotAsRecorded([this](const Text& path) { return io_.readFile(path); },
                                   job_.folder, recorded->files);
        }
        if (recorded != nullptr && recorded->done() && notAsRecorded.empty()) {
            takeFinishedLine(line, *recorded);
            continue;
        }
        if (continued_) job_.finishedBefore[static_cast<std::size_t>(line - 1)] = false;
        runLine(line, recorded, std::move(notAsRecorded));
    }
    // The end speaks of the whole job, as after its last line, whichever line ran last.
    if (continued_) report_.setTag(textOfInt(job_.lineCount) + "/" + textOfInt(job_.lineCount));
    // What the combined package's paced writes left unwritten goes to disk before the end.
    const WriteResult written = flushPackage();
    if (!written.succeeded()) {
        LineContext context{report_, job_, tally_, io_, clock_};
        report_.pastLastLine();
        failWrite(context, combinedPackage_.path(), written.failure);
    }
    if (ownIo_) ownIo_->forgetAhead();
    if (record_) {
        // A job stopped at a wall has not run to its end: it is continued from its record.
        static_cast<void>(stoppedAtWall_ ? record_->jobStopped() : record_->jobEnded());
        reportRecordFailure();
    }
    const Text message = stoppedAtWall_ ? wallMessage(tally_.firstWall) : finishedMessage(tally_);
    report_.status(message);
    report_.ended(summary(), message);
    // After the end is told: a dropped transfer still under way must not hold it back.
    if (ownIo_) ownIo_->endTransfers();
}

WriteResult Job::flushPackage() {
    return combinedPackage_.flush(io_);
}

JobSummary Job::summary() const {
    JobSummary summary;
    summary.folder = folder_;
    summary.lines = job_.lineCount;
    summary.newFiles = tally_.newFiles;
    summary.failedDownloads = tally_.failedDownloads;
    summary.failedLines = tally_.failedLines;
    summary.continued = continued_.has_value();
    summary.newFilesThisRun = tally_.newFiles - newFilesBefore_;
    summary.linesDone = linesDone_;
    if (stoppedAtWall_) summary.stoppedAt = tally_.firstWall;
    return summary;
}

Text folderFailureMessage(const Job& job) {
    if (job.heldElsewhere()) {
        return GBK_TEXT("任务正在另一个程序中运行：") + displayPath(job.folder()) +
               GBK_TEXT("\r\n同一个任务同时只能由一个程序运行，这次没有做任何改动。");
    }
    return GBK_TEXT("无法创建文件夹：") + displayPath(job.folder()) +
           GBK_TEXT("\r\n请检查保存位置是否存在、是否可以写入。");
}

}  // namespace lansong
