// --continue: which job of a job folder's record runs again, and what may stand beside it.
#pragma once

#include <optional>
#include <string>

#include "app/cli/cli_options.h"
#include "app/cli/language.h"
#include "app/cli/shell_words.h"
#include "dispatch/job.h"
#include "foundation/text.h"

namespace lansong::cli {

// Why the command line can't continue a job as given; "" when it can. Lines, lists, a save
// folder and option flags belong to the job itself.
std::string continueRefusal(const CliOptions& options, Language language = Language::english);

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
ContinueLookup lookUpContinuedJob(const std::string& folder, const Text& currentFolder,
                                  Language language = Language::english);

// The command that finishes a job stopped early in `jobFolder` (a native path), at a signal or
// a wall, with what of the run a continue needs too (the login it used, its waits, its user
// agent), quoted for `shell`. The folders and files in it are absolute, so that it runs from
// anywhere.
std::string continueCommand(const std::string& jobFolder, const CliOptions& options,
                            Shell shell = nativeShell());
// The line that tells the user to run it, after "lansong-cli: ".
std::string continueHintText(const std::string& command, Language language);

}  // namespace lansong::cli
