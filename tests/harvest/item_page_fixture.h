// What the item page suites share: a fixture server, a save folder, the window model and a
// session, and a job run the way a host's loop runs it, with the history of the controls that
// a job moves (progress bar, counter, status).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/session.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "model/main_window_model.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_runner.h"
#include "support/quick_http.h"
#include "support/recording_host.h"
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

// What a job did to the controls it moves, from whichever thread.
struct ControlLog {
    explicit ControlLog(MainWindowModel& model)
        : progress(model, Control::progressBar, Property::number),
          counter(model, Control::counterLabel, Property::text),
          status(model, Control::statusLabel, Property::text) {}

    PropertyHistory progress;
    PropertyHistory counter;
    PropertyHistory status;
};

class ItemPageJobTest : public ::testing::Test {
protected:
    ItemPageJobTest();

    // The check boxes of the picture kinds and of sorted saving; the package stays off.
    void choose(PictureKinds kinds);
    // One job of these lines (UTF-8), joined with CR LF as the list box holds them, run to its
    // end; `log` records it.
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

    Text text(Control control) const { return model.text(control); }

    FixtureServer server;
    TempFolder temp;
    RecordingHost host;
    MainWindowModel model;
    HttpClient http{quickHttpOptions()};
    TestClock clock{DateTime{2014, 3, 5, 8, 7, 9}};
    Session session{model, host, http, clock};
    std::unique_ptr<ControlLog> log;
};

}  // namespace lansong::testing
