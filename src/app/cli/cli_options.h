// The command line of lansong-cli, parsed. Option flags apply in the order given, because one
// may turn others on or off (--no-sorted also turns the package off).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/language.h"
#include "jobs/job_options.h"
#include "jobs/line_io.h"

namespace lansong::cli {

inline constexpr int kMostParallel = 64;

struct CliOptions {
    std::vector<std::string> lines;       // LINE arguments, UTF-8
    std::vector<std::string> inputFiles;  // -i FILE, "-" for standard input
    std::optional<std::string> saveFolder;
    JobOptions job;              // what the job collects
    bool jobFlagsGiven = false;  // an option flag that chooses what is collected was given
    std::optional<std::string> continueFolder;  // --continue DIR
    int parallel = kDefaultParallel;            // transfers at once; 1: one at a time
    std::optional<int> retries;                 // --retries N: further tries of a passing failure
    std::optional<double> waitSeconds;          // --wait SECONDS between two requests to one host
    std::optional<std::string> cookieFile;      // --cookies FILE
    std::optional<std::string> cookiesFromBrowser;  // --cookies-from-browser BROWSER[:PROFILE]
    bool keepGoing = false;  // --keep-going: on past a wall, as past any failed line
    // --page-wait MIN[-MAX]: seconds between two pages of the sites' page hosts (random between
    // the two); 1 to 3 when not given.
    double pageWaitLeast = 1;
    double pageWaitMost = 3;
    std::optional<std::string> userAgent;  // --user-agent STRING, or "browser"
    std::optional<std::string> caFile;     // --ca-file FILE
    bool quiet = false;
    bool verbose = false;       // -v: each request and its answer on standard error
    bool listBrowsers = false;  // --list-browsers
    bool help = false;
    bool version = false;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // empty when the command line is fine
};

// The platform's getopt_long over the option table of cli_options.cpp: `--opt=value`,
// `--opt value`, bundled short options (`-qo DIR`), unambiguous abbreviations of long names, and
// `--` before lines that start with a dash. Options and lines may come in any order. The error
// is in `language`. Not reentrant: getopt keeps its state in globals.
ParseResult parseCommandLine(const std::vector<std::string>& arguments,
                             Language language = Language::english);

// --help's text, with a line for every option of the table, within 80 columns.
std::string usageText(Language language = Language::english);

// What follows a refused command line: where to look.
std::string tryHelpText(Language language);

// A whole number from `low` to `high` written in decimal; false for anything else.
bool parseNumberInRange(const std::string& text, int low, int high, int& number);

}  // namespace lansong::cli
