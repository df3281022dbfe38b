// The state that the handlers on the main thread and the workers share.
#pragma once

#include "foundation/background.h"
#include "foundation/clock.h"
#include "jobs/download_job.h"
#include "jobs/line_context.h"
#include "jobs/line_io.h"
#include "model/host.h"
#include "model/main_window_model.h"
#include "package/combined_package.h"

namespace lansong {

class HttpClient;

struct Session {
    // The front end owns the model, the host, the HTTP client and the clock; they outlive it.
    Session(MainWindowModel& windowModel, Host& windowHost, HttpClient& httpClient,
            const Clock& wallClock)
        : model(windowModel),
          host(windowHost),
          clock(wallClock),
          foundationIo(httpClient, windowModel, job) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    LineContext lineContext() { return LineContext{model, job, tally, *io, clock}; }

    MainWindowModel& model;
    Host& host;
    const Clock& clock;
    FoundationIo foundationIo;
    LineIo* io = &foundationIo;  // what workers fetch and write through; replaceable
    DownloadJob job;
    JobTally tally;
    // The job's combined data package; workers add to it, the job's end writes what is left.
    CombinedPackage combinedPackage;

    // Main thread only.
    bool jobActive = false;
    bool jobAborted = false;
    Text lastJobFolder;  // the last job's folder path, kept after the job ends

    // Last member: destroyed first, so it waits for running workers before the rest goes.
    BackgroundThreads threads;
};

}  // namespace lansong
