// A job killed outright at chosen requests, as a program in a process of its own, and continued
// with --continue until it ends: the site, the list, and what each run asked for. The programs
// are given as whole command lines, so that the same table runs lansong-cli as process 1 of a
// PID namespace of its own and lansong-cli.exe under wine.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/fixture_server.h"

namespace lansong::testing {

// One row: where the job is killed, run after run, before the continue that ends it.
struct KillPoint {
    const char* where;
    std::vector<std::string> killedAt;  // the request each run is killed at, in order
    // Item pages of lines finished before the last kill, which no later run asks for.
    std::vector<std::string> finishedPages;
};

// The rows every table runs: during the first line, its description pictures, between two
// lines, in the direct lines after them, and twice in one job.
const std::vector<KillPoint>& killPoints();

// Every row with the program `program` (argv before the options): a run without a stop, then
// for each row the killed runs (one transfer at a time) and the continue (at the default) that
// ends the job. Each row must end with the files of the run without a stop, nothing left over,
// no picture that came whole before a kill asked for again, and no page of a finished line.
// `afterKill`, when given, is a shell command run once a killed run is gone (under wine: the
// wait for its server to end, so that the next run does not meet a server on its way out).
void expectEachKillPointToEndAsOneRun(const std::vector<std::string>& program, bool wrapped,
                                      const std::string& afterKill = {});

struct ProgramRun {
    int status = -1;      // the exit status; -1 when it ended by a signal
    bool killed = false;  // the request it was to be killed at came
    std::string out;
    std::string err;
};

class KillPointSite {
public:
    KillPointSite();

    // The job's lines, one a line, for list.txt.
    std::string list() const;
    // `command` (argv, the program first) run in `folder` with standard output and error kept;
    // killed with SIGKILL as it asks for `killAt` when that is given. `wrapped`: the command
    // starts the program as its own child (unshare --fork), which is the one killed.
    ProgramRun run(const std::vector<std::string>& command, const std::string& folder,
                   const std::string& killAt = {}, bool wrapped = false);
    // The paths asked for since the last call, in the order they came.
    std::vector<std::string> asked();

    // Every file below `root` by relative path with its bytes, the record aside, with the
    // package records' times and the job folder's own address made one; a symlink shows as
    // such.
    static std::map<std::string, std::string> treeOf(const std::string& root);
    // The one folder in `folder` (the job folder); empty when there is not exactly one.
    static std::string jobFolderIn(const std::string& folder);

private:
    void serve(const std::string& path, const std::string& body, const std::string& type);

    FixtureServer server_;
    std::mutex mutex_;
    std::string killAt_;
    pid_t child_ = 0;
    bool wrapped_ = false;
    bool killed_ = false;
};

}  // namespace lansong::testing
