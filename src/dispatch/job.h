// One job: its lines, its options, its save folder and job folder, each line's state, the
// tallies and the combined data package. It runs its lines one after another on the thread that
// calls run(), hands each to the worker of its kind, and tells its listeners what happens.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "dispatch/job_record.h"
#include "dispatch/lines_ahead.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "foundation/text_lines.h"
#include "jobs/download_job.h"
#include "jobs/job_events.h"
#include "jobs/job_options.h"
#include "jobs/job_report.h"
#include "jobs/line_io.h"
#include "package/combined_package.h"

namespace lansong {

class HttpClient;

// A job taken up again in its folder (its name, below the save folder) from its record.
struct ContinuedJob {
    Text folderName;
    RecordedJob recorded;
    std::uint64_t recordBytes = 0;  // the record's size when it was read
};

struct JobSetup {
    JobSetup(TextLines jobLines, Text folder, JobOptions jobOptions, Text tag = {})
        : lines(std::move(jobLines)),
          saveFolder(std::move(folder)),
          options(jobOptions),
          statusTag(std::move(tag)) {}

    TextLines lines;
    Text saveFolder;  // as the logic writes paths
    JobOptions options;
    // What the status lines say before the first line is taken: the window goes on with the tag
    // of its last job ("3/12"), until the first line sets the job's own.
    Text statusTag;
    // Set to run a job again: its lines and options are then the record's, and the lines it
    // finished with nothing failed are not run again.
    std::optional<ContinuedJob> continued;
    // setOptions() may be called while the job runs.
    bool optionsMayChange = false;
    // Lines go on after a wall (a login or a check) instead of the job stopping at it, and a
    // browser login whose cookies can't be read is told and passed over (--keep-going).
    bool keepGoing = false;
};

class Job {
public:
    // Fetches through `http`, `parallel` transfers at once (1: one at a time), and writes to the
    // file system below the save folder.
    Job(JobSetup setup, HttpClient& http, const Clock& clock, int parallel = kDefaultParallel);
    // Fetches and writes through `io` (tests, benchmarks).
    Job(JobSetup setup, LineIo& io, const Clock& clock);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Before begin(); the listener outlives the job.
    void listen(JobListener& listener) { report_.listen(listener); }
    // From any thread: the lines that start from now on run with these.
    void setOptions(const JobOptions& options);
    JobOptions options() const;
    // The combined package, for its write pacing (tests, benchmarks).
    CombinedPackage& combinedPackage() { return combinedPackage_; }

    // Names and makes the job folder under the save folder, and starts the job's record there
    // (a continued job takes up its folder and record). False when the folder can't be made
    // (the status line says so); the job can't run then.
    bool begin();
    // Runs every line on the calling thread, then writes what the combined package holds back
    // and ends the job (the listeners' last event).
    void run();
    // What the combined package holds and the file lacks, written now; from any thread (a
    // signal's end, the window's close).
    [[nodiscard]] WriteResult flushPackage();

    int lineCount() const { return job_.lineCount; }
    const TextLines& lines() const { return job_.lines; }
    // 1-based; from any thread.
    LineState lineState(int line) const;
    const JobTally& tally() const { return tally_; }
    // Of the tally's new files, those that earlier runs of a continued job fetched.
    int newFilesBefore() const { return newFilesBefore_; }
    const Text& saveFolder() const { return saveFolder_; }
    // The job folder's name and path (no separator at the end); empty before begin().
    const Text& folderName() const { return job_.jobFolderName; }
    const Text& folder() const { return folder_; }
    // The status tag of the last line taken; after run(), the tag of the job's last line.
    const Text& statusTag() const { return report_.tag(); }
    JobSummary summary() const;

    // The id of the job's record; empty when it keeps none (a job on a test's I/O).
    Text recordId() const { return record_ ? record_->jobId() : Text(); }
    // begin() refused the job: another process runs it.
    bool heldElsewhere() const { return heldElsewhere_; }
    bool keepGoing() const { return keepGoing_; }
    // run() stopped at a wall: the lines after it did not start (summary().wall says which).
    bool stoppedAtWall() const { return stoppedAtWall_; }

private:
    // `recorded`: what the record holds of a continued line; `notAsRecorded`: its files that
    // are no longer as it wrote them.
    void runLine(int line, const RecordedLine* recorded, std::set<Text> notAsRecorded);
    // A line a continued job finished before: what it gave is taken from the record.
    void takeFinishedLine(int line, const RecordedLine& recorded);
    const RecordedLine* recordedLine(int line) const;
    // A record that can't be written costs only the chance to continue the job: said once.
    void reportRecordFailure();

    Text saveFolder_;
    Text folder_;
    DownloadJob job_;
    JobTally tally_;
    std::atomic<int> newFilesBefore_{0};
    std::atomic<int> linesDone_{0};  // finished with nothing failed
    JobReport report_;
    CombinedPackage combinedPackage_;
    LinesAhead linesAhead_;  // what the lines to come fetch ahead
    const Clock& clock_;
    std::unique_ptr<FoundationIo> ownIo_;
    LineIo& io_;
    std::optional<ContinuedJob> continued_;
    std::unique_ptr<JobRecordWriter> record_;
    bool recordFailureReported_ = false;
    JobOptions recordedOptions_;  // what the record gives the next line that starts
    bool heldElsewhere_ = false;
    const bool keepGoing_;
    bool stoppedAtWall_ = false;

    mutable std::mutex mutex_;
    JobOptions nextOptions_;
    std::vector<LineState> states_;
};

// The message of a job folder that can't be made, or of a job that another process runs, for a
// message box or standard error.
Text folderFailureMessage(const Job& job);

}  // namespace lansong
