// Records what a job tells its listeners, from whichever thread, and shows it the way the window
// does (the log with its 【失败】 lines, the counter's text), so that a test compares what a user
// would see.
//
//     JobRecorder recorder;
//     Job job(JobSetup{lines, folder.text(), options}, http, clock);
//     job.listen(recorder);
//     ASSERT_TRUE(job.begin());
//     job.run();
//     EXPECT_EQ(recorder.status(), textOfUtf8("（1/1）全部下载完毕！"));
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "foundation/text.h"
#include "jobs/job_events.h"

namespace lansong::testing {

class JobRecorder final : public JobListener {
public:
    std::vector<Text> statuses() const;
    Text status() const;  // the last one; empty when none came
    // The addresses and the failures in the order they came, as the window's log holds them:
    // each followed by CR LF, a failure as "【失败】subject：reason".
    Text log() const;
    // Each style sheet read, followed by two CR LF.
    Text styleSheets() const;
    // The counter as the window shows it: "新下载：N个文件", or empty while a page is read.
    std::vector<Text> counters() const;
    Text counter() const;
    std::vector<int> progress() const;
    std::vector<bool> busy() const;
    std::vector<JobFailure> failures() const;
    std::vector<LineEnd> lineEnds() const;
    std::vector<int> linesStarted() const;
    bool ended() const;
    JobSummary summary() const;
    void clear();

    void status(const Text& text) override;
    void logged(const Text& address) override;
    void styleSheetRead(const Text& address) override;
    void counter(std::optional<int> newDownloads) override;
    void progress(int position) override;
    void busy(bool busy) override;
    void lineStarted(int line, int lineCount) override;
    void lineEnded(const LineEnd& end) override;
    void failed(const JobFailure& failure) override;
    void ended(const JobSummary& summary, const Text& message) override;

private:
    mutable std::mutex mutex_;
    std::vector<Text> statuses_;
    Text log_;
    Text styleSheets_;
    std::vector<Text> counters_;
    std::vector<int> progress_;
    std::vector<bool> busy_;
    std::vector<JobFailure> failures_;
    std::vector<LineEnd> lineEnds_;
    std::vector<int> linesStarted_;
    std::optional<JobSummary> summary_;
};

}  // namespace lansong::testing
