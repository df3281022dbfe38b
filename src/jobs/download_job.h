// The lines of one job and the line in hand, and what the job has counted so far.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "foundation/text_lines.h"
#include "jobs/job_options.h"

namespace lansong {

// The most one job takes, in lines and in their bytes (line breaks not counted): a list of a
// million addresses fits. Past either, the job does not start and the user is told to split
// the list.
inline constexpr int kMostJobLines = 1'000'000;
inline constexpr std::size_t kMostJobBytes = std::size_t{64} << 20;
// A line longer than this is no address and no file name: it fails as a line of its own and
// nothing of it is fetched, made or copied a dozen times on the way.
inline constexpr std::size_t kMostLineBytes = std::size_t{64} << 10;

// The job's thread writes these fields between two lines; the line's worker and the I/O under
// it read them while the line runs.
struct DownloadJob {
    TextLines lines;
    int lineCount = 0;
    int cursor = 0;  // 1-based line now handled
    Text currentLine;
    Text jobFolderName;
    Text folder;         // the job folder as the logic writes paths, ending in a backslash
    JobOptions options;  // the options the line in hand runs with
    // The clock's part of the line's item folder name, when the clock names it; empty else.
    Text itemClockName;
    // A continued job: what its lines saved before the stop is whole on disk and stays; the
    // lines it finished then (true, by line - 1) are not run, nor fetched ahead.
    bool continued = false;
    std::vector<bool> finishedBefore;
    // The options of the lines to come may change while a line runs (the window's boxes): what
    // a later item's sections save is not known before its line starts.
    bool optionsMayChange = false;
};

// The first wall a job met: what to open in a browser, and where it was met.
struct MetWall {
    Wall wall = Wall::none;
    std::string address;  // to open (UTF-8)
    int line = 0;
};

struct JobTally {
    std::atomic<int> newFiles{0};
    std::atomic<int> failedDownloads{0};  // pictures and files that could not be had
    std::atomic<int> failedLines{0};      // lines of which nothing could be done
    std::atomic<int> walls{0};            // failures that were walls
    MetWall firstWall;                    // written on the job's thread only

    void reset() {
        newFiles = 0;
        failedDownloads = 0;
        failedLines = 0;
        walls = 0;
        firstWall = MetWall();
    }
};

}  // namespace lansong
