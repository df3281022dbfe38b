// What the worker of one line and its steps may touch. Steps take the narrowest part of it
// they need: the report, the tally, the job or the I/O seam.
#pragma once

#include "foundation/clock.h"
#include "jobs/download_job.h"
#include "jobs/job_options.h"
#include "jobs/job_report.h"
#include "jobs/line_io.h"

namespace lansong {

struct LineContext {
    JobReport& report;
    const DownloadJob& job;
    JobTally& tally;
    LineIo& io;
    const Clock& clock;

    const JobOptions& options() const { return job.options; }
};

}  // namespace lansong
