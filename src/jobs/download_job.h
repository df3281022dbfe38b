// The one running batch of lines, and what the job has counted so far.
#pragma once

#include <atomic>

#include "foundation/text.h"

namespace lansong {

// Written by the main thread only while no worker runs; workers read it (and advance cursor).
struct DownloadJob {
    TextList lines;
    int lineCount = 0;
    int cursor = 0;  // 1-based line now handled
    Text currentLine;
    Text jobFolderName;  // emptied when the job ends
    Text progressTag;    // "3/12"; not reset between jobs
};

struct JobTally {
    std::atomic<int> newFiles{0};
    std::atomic<int> failedDownloads{0};

    void reset() {
        newFiles = 0;
        failedDownloads = 0;
    }
};

}  // namespace lansong
