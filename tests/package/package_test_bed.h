// What the package suites share: a job in a temporary save folder with a loopback server, a
// fixed clock, and a reader of CSV files that is not ours (Python's csv module).
#pragma once

#include <string>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/line_context.h"
#include "package/combined_package.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_recorder.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong::testing {

// The clock every package test reads: 5 March 2014, 08:07:09.
inline constexpr const char* kFixedTimestamp = "2014-3-5 8:7:9";

// GBK Text of a UTF-8 literal.
Text gbk(const std::string& utf8);

class PackageTestBed {
public:
    // The job "job" under a fresh save folder, its folder made, at its line 1 of 1; the options:
    // detail pictures and
    // the package on, main and other pictures and sorted saving off, combined package, links
    // stripped.
    PackageTestBed();
    PackageTestBed(const PackageTestBed&) = delete;
    PackageTestBed& operator=(const PackageTestBed&) = delete;

    // The server's address, as Text.
    Text server() const;
    // `text` with every "@SERVER@" made the server's address.
    std::string withServer(const std::string& text) const;

    // Native path of something in the job folder.
    std::string inJob(const std::string& relative) const;
    // The job folder as the logic writes paths, ending in a backslash.
    Text jobFolder() const;

    // Runs the item page worker on `address` as the job's line 1, on this thread.
    void runItem(const Text& address);

    TestClock clock{DateTime{2014, 3, 5, 8, 7, 9}};
    TempFolder temp;
    FixtureServer fixtures;
    HttpClient http{quickHttpOptions()};
    JobRecorder recorder;
    JobReport report;
    DownloadJob job;
    // The options the line runs with.
    JobOptions& options = job.options;
    JobTally tally;
    FoundationIo io{http, report, job};
    CombinedPackage combinedPackage;
    // What a worker of the job's line is given.
    LineContext line{report, job, tally, io, clock};
};

// The rows of a CSV file as Python's csv module reads it (strict quoting, bytes kept as they
// are). Fails the test when Python reports an error.
std::vector<std::vector<std::string>> readCsvWithPython(const std::string& nativePath);

}  // namespace lansong::testing
