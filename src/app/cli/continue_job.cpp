#include "app/cli/continue_job.h"

#include "dispatch/job_record.h"
#include "dispatch/job_to_continue.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "jobs/line_steps.h"

namespace lansong::cli {
namespace {

std::string why(const JobToContinue& found) {
    if (found.unnamedFolder) return "is not named by its own name";
    switch (found.failure) {
        case RecordFailure::missing:
            return "holds no job record (" + utf8OfText(jobRecordFileName()) + ")";
        case RecordFailure::unreadable:
            return "has a job record that cannot be read";
        case RecordFailure::newer:
            return "has a job record of a newer version of lansong-cli";
        case RecordFailure::damaged:
        case RecordFailure::none:
            break;
    }
    return "has a damaged job record, or one that is not lansong's";
}

}  // namespace

std::string continueRefusal(const CliOptions& options) {
    if (!options.lines.empty()) return "--continue takes no lines: the job has its own";
    if (!options.inputFiles.empty()) return "--continue takes no -i: the job has its own lines";
    if (options.saveFolder) return "--continue takes no -o: the job stays in its folder";
    if (options.jobFlagsGiven) {
        return "--continue takes no option flags: the job keeps the options it ran with";
    }
    return {};
}

ContinueLookup lookUpContinuedJob(const std::string& folder, const Text& currentFolder) {
    ContinueLookup lookup;
    JobToContinue found = findJobToContinue(textOfNativePath(folder), currentFolder);
    if (!found.found()) {
        lookup.exitStatus = 2;
        lookup.message = "cannot continue: the job folder " + folder + ' ' + why(found);
        return lookup;
    }
    const RecordedJob& job = found.job->recorded;
    if (job.allDone()) {
        // What a killed run of it left in the folder is no part of the job: it goes.
        Text withSeparator = found.saveFolder;
        if (!endsInBackslash(withSeparator)) withSeparator += "\\";
        static_cast<void>(
            FolderTree(found.saveFolder).ensureFolder(withSeparator + found.job->folderName));
        lookup.exitStatus = 0;
        lookup.message = "the job " + utf8OfText(job.id) + " of " + folder + " (started " +
                         utf8OfText(job.startTime) + ") has finished all its " +
                         std::to_string(textCount(job.lines)) + " lines: nothing to continue";
        return lookup;
    }
    if (found.skippedEntries > 0) {
        lookup.warning = "warning: " + std::to_string(found.skippedEntries) +
                         " damaged entries of the record in " + folder +
                         " were left out; the lines they name run again";
    }
    lookup.job = std::move(found.job);
    lookup.saveFolder = found.saveFolder;
    return lookup;
}

}  // namespace lansong::cli
