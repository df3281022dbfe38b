// What a job tells whoever listens (the window model, lansong-cli, tests), on the job's thread.
// Status texts are the job's own words; failures come as kinds for each listener to word.
#pragma once

#include <optional>

#include "foundation/text.h"
#include "jobs/download_job.h"
#include "jobs/reason.h"

namespace lansong {

enum class LineState {
    notStarted,
    running,
    finished,  // done; its downloads may still have failed (see LineRecord)
    failed,    // nothing could be done with it
};

// A line's end: its state and whether an address or file of it could not be had.
struct LineEnd {
    int line = 0;  // 1-based, in the job
    LineState state = LineState::finished;
    bool downloadFailed = false;
};

// Whether an address or file failed (a download, counted as a failed download) or a whole line.
enum class FailureScope { download, line };

struct JobFailure {
    int line = 0;  // the job's line it belongs to; 0 when it belongs to none (the job's end)
    FailureScope scope = FailureScope::download;
    Text subject;  // an address, or a path as the user sees it
    Reason reason;
};

struct JobSummary {
    Text folder;  // the job folder (logic path, no trailing separator)
    int lines = 0;
    int newFiles = 0;  // the job's, over every run of it
    int failedDownloads = 0;
    int failedLines = 0;
    // A continued job: what this run fetched (the earlier runs of the job fetched the rest of
    // newFiles), and the lines done with nothing failed.
    bool continued = false;
    int newFilesThisRun = 0;
    int linesDone = 0;
    // The job stopped at this wall, its lines after it not started; none when it ran to its end
    // (or went on past walls).
    MetWall stoppedAt;
};

class JobListener {
public:
    virtual ~JobListener() = default;

    // The status line, whole: "（3/12）正在下载……".
    virtual void status(const Text& text) { static_cast<void>(text); }
    // An address the line is about to save, for the log.
    virtual void logged(const Text& address) { static_cast<void>(address); }
    // A style sheet the line reads its pictures from.
    virtual void styleSheetRead(const Text& address) { static_cast<void>(address); }
    // The line's new downloads so far; nullopt while an item page is still being read.
    virtual void counter(std::optional<int> newDownloads) { static_cast<void>(newDownloads); }
    // The line's progress, 0 to 100 (a style sheet step may run past 100).
    virtual void progress(int position) { static_cast<void>(position); }
    // The line is at work on its downloads (true) or done with them (false).
    virtual void busy(bool busy) { static_cast<void>(busy); }
    virtual void lineStarted(int line, int lineCount) {
        static_cast<void>(line);
        static_cast<void>(lineCount);
    }
    virtual void lineEnded(const LineEnd& end) { static_cast<void>(end); }
    virtual void failed(const JobFailure& failure) { static_cast<void>(failure); }
    // The last event of a job that started; `message` is the status line's closing words.
    virtual void ended(const JobSummary& summary, const Text& message) {
        static_cast<void>(summary);
        static_cast<void>(message);
    }
};

}  // namespace lansong
