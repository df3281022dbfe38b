// What the browser hands the window: each arrival shows in the input box and runs as a job of
// its own in the save folder, at once when the window is idle, else after the jobs before it,
// in the order they came; lines that are neither an address nor a page the host saved are
// refused, and so is an arrival while no kind of picture is chosen. A saved page stays while
// its line is not done.
#include "model/browser_intake.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

#include "foundation/edge_encoding.h"
#include "foundation/private_files.h"
#include "model/browser_pages.h"
#include "model/initial_texts.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/fixture_server.h"
#include "support/quick_http.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::listNativeFolder;
using testing::readNativeFile;

// The main thread's queue of calls, as a view's event loop would run them.
class MainThread {
public:
    void post(std::function<void()> call) {
        const std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
        posted_.notify_all();
    }
    // Runs the calls posted so far, waiting up to 30 s for the first; false when none came.
    bool runPosted() {
        std::deque<std::function<void()>> calls;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!posted_.wait_for(lock, std::chrono::seconds(30),
                                  [this] { return !calls_.empty(); }))
                return false;
            calls.swap(calls_);
        }
        for (auto& call : calls) call();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

class BrowserIntakeTest : public ::testing::Test {
protected:
    BrowserIntakeTest() {
        model.setText(Control::saveFolderBox, save.text());
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }

    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
    std::string jobFolder(int lines) const {
        return save.native("20143587共淘图" + std::to_string(lines) + "个地址");
    }
    // The user's own job, which holds the window until the test lets its picture go.
    void startHeldJob(std::promise<void>& release) {
        std::shared_future<void> released = release.get_future().share();
        server.handle("/slow.jpg",
                      [released](const httplib::Request&, httplib::Response& response) {
                          released.wait();
                          response.set_content("slow picture", "image/jpeg");
                      });
        model.setText(Control::itemUrlBox, textOfUtf8(server.url("/slow.jpg")));
        ASSERT_TRUE(jobs.start());
    }
    // The jobs' ends reach the intake on the main thread; runs them until the jobs are idle.
    void runUntilIdle() {
        for (;;) {
            jobs.waitUntilEnded();
            if (!mainThread.runPosted()) return;
            if (!jobs.running()) {
                jobs.waitUntilEnded();
                return;
            }
        }
    }

    testing::FixtureServer server;
    testing::TempFolder save;
    testing::TempFolder data;
    testing::EnvironmentOverride dataHome{"XDG_DATA_HOME", data.path().c_str()};
    testing::RecordingHost host;
    MainWindowModel model;
    HttpClient http{testing::quickHttpOptions()};
    testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    WindowJobs jobs{model, host, http, clock, kDefaultParallel};
    MainThread mainThread;
    BrowserIntake intake{model, jobs,
                         [this](std::function<void()> call) { mainThread.post(std::move(call)); }};
};

TEST_F(BrowserIntakeTest, AnArrivalWhileIdleShowsInTheBoxAndRunsAtOnce) {
    ASSERT_EQ(model.text(Control::itemUrlBox), placeholderText());

    EXPECT_EQ(intake.take({picture("1.jpg"), picture("2.jpg")}), IntakeAnswer::started);
    EXPECT_EQ(utf8OfText(model.text(Control::itemUrlBox)),
              picture("1.jpg") + "\r\n" + picture("2.jpg"));
    runUntilIdle();

    EXPECT_EQ(listNativeFolder(jobFolder(2)), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    EXPECT_EQ(utf8OfText(model.text(Control::statusLabel)), "（2/2）全部下载完毕！");
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(BrowserIntakeTest, ArrivalsDuringAJobWaitAndRunOneAfterAnotherInTheirOrder) {
    std::promise<void> release;
    ASSERT_NO_FATAL_FAILURE(startHeldJob(release));

    EXPECT_EQ(intake.take({picture("1.jpg")}), IntakeAnswer::queued);
    EXPECT_EQ(intake.take({picture("2.jpg"), picture("3.jpg")}), IntakeAnswer::queued);
    EXPECT_EQ(intake.waiting(), 2u);
    // The box keeps what it held, the arrivals below it.
    EXPECT_EQ(utf8OfText(model.text(Control::itemUrlBox)),
              server.url("/slow.jpg") + "\r\n" + picture("1.jpg") + "\r\n" + picture("2.jpg") +
                  "\r\n" + picture("3.jpg"));
    release.set_value();
    runUntilIdle();

    EXPECT_EQ(intake.waiting(), 0u);
    // Three jobs: the user's and the first arrival share a folder name (a line each, the same
    // minute) and keep their records apart; the second arrival has a folder of its own.
    EXPECT_EQ(listNativeFolder(jobFolder(1)), (std::vector<std::string>{"1.jpg", "slow.jpg"}));
    EXPECT_EQ(listNativeFolder(jobFolder(2)), (std::vector<std::string>{"2.jpg", "3.jpg"}));
    std::vector<std::string> order;
    for (const testing::RecordedRequest& request : server.requests()) order.push_back(request.path);
    // The second arrival's two pictures go side by side, in either order.
    ASSERT_EQ(order.size(), 4u);
    std::sort(order.begin() + 2, order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"/slow.jpg", "/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}));
}

TEST_F(BrowserIntakeTest, WhatIsNeitherAnAddressNorASavedPageIsRefusedWhole) {
    const std::string folder = browserPagesFolder();
    ASSERT_TRUE(testing::makeNativeFolder(folder));
    const std::string elsewhere = data.native("page-0123456789abcdef0123456789abcdef.mhtml");
    testing::writeNativeFile(elsewhere, "saved elsewhere");
    const std::string missing = folder + "/page-0123456789abcdef0123456789abcdef.mhtml";
    for (const std::string& line :
         {std::string("javascript:alert(1)"), std::string("file:///etc/passwd"),
          std::string("/etc/passwd"), elsewhere, missing,
          folder + "/../page-0123456789abcdef0123456789abcdef.mhtml", folder + "/list.txt",
          std::string("ftp://item.taobao.com/item.htm?id=1"), std::string("http://a b/item.htm")}) {
        EXPECT_EQ(intake.take({picture("1.jpg"), line}), IntakeAnswer::badLine) << line;
    }
    EXPECT_EQ(intake.take({}), IntakeAnswer::badMessage);

    EXPECT_EQ(model.text(Control::itemUrlBox), placeholderText());
    EXPECT_FALSE(jobs.running());
    EXPECT_EQ(listNativeFolder(save.path()), std::vector<std::string>{});
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BrowserIntakeTest, WithNoKindOfPictureChosenNothingIsTaken) {
    for (Control kind :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
        model.setChecked(kind, false);
    }

    EXPECT_EQ(intake.take({picture("1.jpg")}), IntakeAnswer::noPictureKinds);

    EXPECT_EQ(model.text(Control::itemUrlBox), placeholderText());
    EXPECT_EQ(intake.waiting(), 0u);
    EXPECT_FALSE(jobs.running());
    // Said on the status line, not in a box that would stop the user's work in the browser.
    EXPECT_NE(utf8OfText(model.text(Control::statusLabel)).find("主图"), std::string::npos);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(BrowserIntakeTest, AnArrivalThatWaitedIsNotRunOnceNoKindOfPictureIsChosen) {
    std::promise<void> release;
    ASSERT_NO_FATAL_FAILURE(startHeldJob(release));
    ASSERT_EQ(intake.take({picture("1.jpg")}), IntakeAnswer::queued);
    for (Control kind :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
        model.setChecked(kind, false);
    }
    release.set_value();
    runUntilIdle();

    EXPECT_EQ(intake.waiting(), 0u);
    EXPECT_EQ(server.requests().size(), 1u);  // the user's own picture only
    EXPECT_NE(utf8OfText(model.text(Control::statusLabel)).find("主图"), std::string::npos);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(BrowserIntakeTest, ASavedPageWhoseLineFailedStaysToBeContinued) {
    const std::string folder = browserPagesFolder();
    ASSERT_TRUE(testing::makeNativeFolder(folder));
    std::string error;
    const std::string page =
        writeNewPrivateFile(folder, std::string(kBrowserPagePrefix),
                            std::string(kBrowserPageSuffix), "not a page", error);
    ASSERT_FALSE(page.empty()) << error;

    EXPECT_EQ(intake.take({page}), IntakeAnswer::started);
    runUntilIdle();

    EXPECT_EQ(readNativeFile(page), "not a page");
}

}  // namespace
}  // namespace lansong
