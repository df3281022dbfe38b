// A test fixture for suites that run whole jobs: a loopback server to fetch from, a temporary
// save folder, a recording host, the window model and the session, and the clock fixed at
// 5 March 2014 08:07, so that a job of n lines works in the folder "20143587共淘图<n>个地址".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/session.h"
#include "foundation/clock.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "model/control.h"
#include "model/main_window_model.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_runner.h"
#include "support/quick_http.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"

namespace lansong::testing {

inline constexpr DateTime kJobTime{2014, 3, 5, 8, 7, 30};

class JobTest : public ::testing::Test {
protected:
    JobTest();

    // itemUrlBox ← the lines (UTF-8) joined with CR LF.
    void setLines(const std::vector<std::string>& lines);
    // A control's text in UTF-8, for readable comparisons.
    std::string textOf(Control control) const;
    // The native path of the job folder of a job of `lineCount` lines started at kJobTime.
    std::string jobFolder(int lineCount) const;
    // What startJob names that folder, in UTF-8.
    static std::string jobFolderName(int lineCount);

    // Declared in the order they may be destroyed in reverse: the session waits for its workers
    // before the model, the host and the server go.
    FixtureServer server;
    TempFolder folder;
    RecordingHost host;
    MainWindowModel model;
    HttpClient http{quickHttpOptions()};
    TestClock fixedClock{kJobTime};
    Session session{model, host, http, fixedClock};
};

}  // namespace lansong::testing
