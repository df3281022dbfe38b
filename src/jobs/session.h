// The program-wide state that the handlers on the main thread and the workers share.
#pragma once

#include "foundation/background.h"
#include "jobs/download_job.h"
#include "shell/host.h"
#include "shell/main_window_model.h"

namespace lansong {

struct Session {
    Session(MainWindowModel& windowModel, Host& windowHost)
        : model(windowModel), host(windowHost) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    MainWindowModel& model;
    Host& host;
    DownloadJob job;
    JobTally tally;
    // The records of the job's combined data package, newest first; written by workers only.
    Text combinedPackageText;

    // Main thread only.
    bool jobActive = false;
    bool jobAborted = false;
    Text lastJobFolder;  // the last job's folder path, kept after the job ends

    // Last member: destroyed first, so it waits for running workers before the rest goes.
    BackgroundThreads threads;
};

}  // namespace lansong
