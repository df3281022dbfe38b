// The browser extension in the real browsers, as the tests meet it: a throwaway home where
// `make install` put the programs and registered the host, loopback pages of today's shape whose
// pictures and description the page's own script puts in after 100 ms, the window's save folder
// and the window's socket played by the test when the test wants to see what arrives.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser_drivers.h"
#include "support/fixture_server.h"
#include "support/program_on_path.h"
#include "support/temp_folder.h"

namespace lansong::testing {

inline const std::string kExtensionId = LANSONG_CHROMIUM_EXTENSION_ID;
inline const std::string kFirefoxId = LANSONG_FIREFOX_EXTENSION_ID;

// A port of the loopback that nothing listens on now.
int freeLoopbackPort();
// The item addresses the list page links to, each item once, in page order.
std::vector<std::string> listPageItems(const std::string& host);

class ExtensionInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string url(const std::string& path) const { return server.url(path); }
    std::string installed(const std::string& path) const { return home.native(".local/" + path); }
    std::string socketPath() const;

    // The installed window, started by the test; it listens when this returns.
    void startWindow();
    // The windows of the program installed in this home (the one the host started).
    std::vector<pid_t> windowsOfThisHome() const;
    void stopWindowsStartedByTheHost();
    std::vector<std::string> savedPages() const;

    // The item's tree, as the window's job leaves it in the save folder once its page is done:
    // the pictures the data names and those of the description as the page showed it (its own
    // address is never asked for), the offline description and the data package.
    void expectTheItemsTreeInTheSaveFolder();
    // What the host saved of the page as shown: the document after the page's scripts ran (its
    // data script and the gallery they filled) and the description they put in, filed under
    // the description's address, in a file only the user may read.
    void expectThePageAsShownIn(const std::string& path);

    FixtureServer server;
    TempFolder home;
    std::string host_;
    std::string runtime_;
    std::vector<std::string> environment_;
    std::unique_ptr<ChildProcess> window_;
};

// The window's socket, played by the test: it records what the host hands over, and answers
// that it queued it.
class RecordingWindow {
public:
    explicit RecordingWindow(const std::string& path);
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    // What came within `limit`; nothing when nothing came.
    std::vector<std::string> lines(std::chrono::seconds limit = std::chrono::seconds(60));

private:
    void takeOne();

    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

}  // namespace lansong::testing
