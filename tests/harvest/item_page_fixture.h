// What the item page suites share: a fixture server, a save folder, the options, and a job run
// to its end with a recorder of what it told (progress, counter, status, log).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/job.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/job_options.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_recorder.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong::testing {

// A UTF-8 fixture text as GBK, the way the sites send their pages.
std::string gbk(std::string_view utf8Text);
// A GBK text as UTF-8, for native names and readable failures.
std::string utf8(const Text& text);
// "a\r\nb\r\n" as {"a", "b"}.
std::vector<std::string> boxLines(const Text& box);

struct PictureKinds {
    bool main = false;
    bool detail = false;
    bool other = false;
    bool sorted = false;
};

class ItemPageJobTest : public ::testing::Test {
protected:
    ItemPageJobTest();

    // The picture kinds and sorted saving; the package stays off.
    void choose(PictureKinds kinds);
    // One job of these lines (UTF-8) with `options`, run to its end; `recorder` hears it.
    void runJob(const std::vector<std::string>& lines);

    std::string url(const std::string& path) const { return server.url(path); }
    // Serves a small picture whose bytes name its path; returns its address.
    std::string servePicture(const std::string& path);
    static std::string pictureBody(const std::string& path) { return "PICTURE " + path; }
    // Serves a page built from UTF-8 as GBK; returns its address.
    std::string servePage(const std::string& path, std::string_view utf8Page);

    // Native paths of the last job's folder and of what is in it.
    std::string jobFolder() const;
    std::string inJob(const std::string& relativeUtf8) const;
    std::vector<std::string> namesIn(const std::string& relativeUtf8 = "") const;
    // The paths the server was asked for, in order.
    std::vector<std::string> requestedPaths() const;

    FixtureServer server;
    TempFolder temp;
    HttpClient http{quickHttpOptions()};
    TestClock clock{DateTime{2014, 3, 5, 8, 7, 9}};
    Text saveFolder = temp.text();
    JobOptions options;
    int parallel = 1;
    JobRecorder recorder;
    std::unique_ptr<Job> job;
};

}  // namespace lansong::testing
