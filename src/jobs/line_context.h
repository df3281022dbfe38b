// What the worker of one line and its steps may touch. Steps take the narrowest part of it
// they need: the model, the tally, the job or the I/O seam.
#pragma once

#include "foundation/clock.h"
#include "jobs/download_job.h"
#include "jobs/line_io.h"
#include "model/main_window_model.h"

namespace lansong {

struct LineContext {
    MainWindowModel& model;
    DownloadJob& job;  // read, but for the cursor that finishLine advances
    JobTally& tally;
    LineIo& io;
    const Clock& clock;
};

}  // namespace lansong
