// --continue: which job of a job folder's record runs again, and what may stand beside it.
#pragma once

#include <optional>
#include <string>

#include "app/cli/cli_options.h"
#include "dispatch/job.h"
#include "foundation/text.h"

namespace lansong::cli {

// Why the command line can't continue a job as given; "" when it can. Lines, lists, a save
// folder and option flags belong to the job itself.
std::string continueRefusal(const CliOptions& options);

struct ContinueLookup {
    std::optional<ContinuedJob> job;  // the job to run again
    Text saveFolder;                  // the folder that holds the job folder
    // Without a job: 0 when every line is done (`message` says so on standard output), 2 when
    // there is nothing to continue (`message` says why on standard error).
    int exitStatus = 0;
    std::string message;
    // With a job: what of its record was left out, for standard error; "" when nothing was.
    std::string warning;
};

// Reads the record of the job folder `folder` (as the user named it); `currentFolder` stands in
// for a folder named without its parent. Nothing in the folder is changed.
ContinueLookup lookUpContinuedJob(const std::string& folder, const Text& currentFolder);

}  // namespace lansong::cli
