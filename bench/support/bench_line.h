// What the worker of one line is given, outside any job: a report nobody listens to, the job at
// its line 1 of 1 in the folder "job" under a save folder, the tally and the system clock.
#pragma once

#include "foundation/clock.h"
#include "foundation/text.h"
#include "jobs/download_job.h"
#include "jobs/job_options.h"
#include "jobs/job_report.h"
#include "jobs/line_context.h"
#include "jobs/line_io.h"

namespace lansong {

struct BenchLine {
    BenchLine(const Text& address, const JobOptions& options) {
        report.beginLine(1, 1);
        job.lines = {address};
        job.lineCount = 1;
        job.cursor = 1;
        job.currentLine = address;
        job.jobFolderName = "job";
        job.options = options;
        inFolder("/tmp/lansong-bench-offline");
    }
    // The job folder "job" under `saveFolder`.
    void inFolder(const Text& saveFolder) { job.folder = saveFolder + "\\job\\"; }
    LineContext context(LineIo& io) { return LineContext{report, job, tally, io, clock}; }

    JobReport report;
    DownloadJob job;
    JobTally tally;
    const SystemClock clock;
};

}  // namespace lansong
