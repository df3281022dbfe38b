// A test fixture for suites that run whole jobs: a loopback server to fetch from, a temporary
// save folder, the options, a recorder of what the job tells, and the clock fixed at 5 March
// 2014 08:07, so that a job of n lines works in the folder "20143587共淘图<n>个地址".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dispatch/job.h"
#include "foundation/clock.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/job_options.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_recorder.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong::testing {

inline constexpr DateTime kJobTime{2014, 3, 5, 8, 7, 30};

class JobTest : public ::testing::Test {
protected:
    JobTest();

    // jobLines ← the lines, UTF-8.
    void setLines(const std::vector<std::string>& lines);
    // A job of the lines set, with `options`, under `saveFolder`, run to its end on this thread;
    // false when its folder could not be made. `job` is that job afterwards.
    bool runJob();
    // The last status line in UTF-8, for readable comparisons.
    std::string statusText() const;
    // The native path of the job folder of a job of `lineCount` lines started at kJobTime.
    std::string jobFolder(int lineCount) const;
    // What a job names that folder, in UTF-8.
    static std::string jobFolderName(int lineCount);

    // Declared in the order they may be destroyed in reverse: the job ends before the recorder,
    // the client and the server go.
    FixtureServer server;
    TempFolder folder;
    HttpClient http{quickHttpOptions()};
    TestClock fixedClock{kJobTime};
    JobOptions options;
    Text saveFolder;
    TextList jobLines;
    int parallel = 1;  // one at a time: requests in the order a line makes them
    JobRecorder recorder;
    std::unique_ptr<Job> job;
};

}  // namespace lansong::testing
