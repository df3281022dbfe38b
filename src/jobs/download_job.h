// The one running batch of lines, and what the job has counted so far.
#pragma once

#include <atomic>

#include "foundation/text.h"

namespace lansong {

// The main thread writes these fields only while no worker runs, and the running worker reads
// them and advances cursor. The hand-offs are ordered by the window model's lock: starting a
// worker happens after the main thread's writes, and a worker's finishLine advances cursor
// before it arms dispatchTimer through the model, which the main thread reads (under the same
// lock) before the next tick reads cursor.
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
    std::atomic<int> failedDownloads{0};  // pictures and files that could not be had
    std::atomic<int> failedLines{0};      // lines of which nothing could be done

    void reset() {
        newFiles = 0;
        failedDownloads = 0;
        failedLines = 0;
    }
};

}  // namespace lansong
