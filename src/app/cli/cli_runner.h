// lansong-cli as a function, so that tests run it in-process.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/http_client.h"

namespace lansong::cli {

struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;  // draws a progress bar on err when true
    // The terminal's width in columns, asked at every drawing of the bar; unset or 0: 80.
    std::function<int()> columns = nullptr;
    // Ctrl-C and SIGTERM end the process after the combined package is written (the program
    // sets it; tests that run the job in-process leave it off).
    bool endOnSignals = false;
};

// Runs the whole job of the arguments (without the program name); returns the exit status.
// The job reads `clock`; the overload without one reads the system's. The HTTP client starts
// from `http` (the defaults, unless a test shortens its waits and time-outs), to which the
// options --retries, --wait and --cookies apply. The progress bar and the summary speak the
// language of the environment's locale (LC_ALL, LC_MESSAGES, LANG).
int runCli(const std::vector<std::string>& arguments, CliStreams streams, const Clock& clock,
           const HttpClientOptions& http);
int runCli(const std::vector<std::string>& arguments, CliStreams streams, const Clock& clock);
int runCli(const std::vector<std::string>& arguments, CliStreams streams);

}  // namespace lansong::cli
