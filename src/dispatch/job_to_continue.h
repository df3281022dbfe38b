// Which job of a job folder's record runs again: the latest that has a line not done.
#pragma once

#include <optional>

#include "dispatch/job.h"
#include "dispatch/job_record.h"
#include "foundation/text.h"

namespace lansong {

struct JobToContinue {
    RecordFailure failure = RecordFailure::none;
    bool unnamedFolder = false;  // the path names no folder of its own ("", ".", "..")
    int skippedEntries = 0;      // damaged entries of the record left out
    Text saveFolder;             // the folder that holds the job folder
    // The job to run again: set when the record is good, also when all its lines are done.
    std::optional<ContinuedJob> job;
    // All its lines are done, but a file one of them wrote is no longer as it was written.
    bool filesChanged = false;

    bool found() const { return job.has_value(); }
    // Nothing is left to do: every line is done and every file is as its line wrote it.
    bool finished() const { return found() && job->recorded.allDone() && !filesChanged; }
};

// Reads the record of the job folder `jobFolder` (a logic path; one without a parent lies in
// `currentFolder`). Below the folder that holds it no link is followed; nothing is changed.
JobToContinue findJobToContinue(const Text& jobFolder, const Text& currentFolder);

}  // namespace lansong
