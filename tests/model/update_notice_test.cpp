/*
 * Checks which reply bodies count as a newer version and what the notice then does. The fixture
 * points runUpdateNotice at a local server and puts recorders in place of the message box and the
 * opener, so a test reads back what would have been shown and opened. The results are read
 * straight after the call, so the fetch must be over when it returns.
 */
#include "model/update_notice.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/http_client.h"
#include "model/recording_opener.h"
#include "support/fixture_server.h"

namespace lansong {
namespace {

using testing::FixtureResponse;
using testing::FixtureServer;
using testing::RecordingOpener;

class MessageLog : public Host {
public:
    void showMessage(const Text& message, const Text& title) override {
        shown.push_back(utf8OfText(title) + " " + utf8OfText(message));
    }
    std::vector<std::string> shown;
};

// The number at the start decides and text after it is ignored; a body without one is not newer.
// The comparison has a tolerance: 0.00000009 above 7.1 still counts as equal, 0.00000011 above it
// as newer.
TEST(AnnouncesNewerVersion, OnlyANumberAboveSevenPointOneCounts) {
    const struct {
        const char* body;
        bool newer;
    } cases[] = {
        {"7.1", false},
        {"7.2", true},
        {"7.4", true},
        {"", false},
        {"7.5\r\n", true},
        {"8 beta", true},
        {"7.10000009", false},
        {"7.10000011", true},
        {"<html>404</html>", false},
        {"7.0", false},
        {"\xA3\xB7.\xA3\xB5", true},  // full-width 7 and 5
    };
    for (const auto& c : cases) {
        EXPECT_EQ(announcesNewerVersion(c.body), c.newer) << c.body;
    }
}

class UpdateNoticeTest : public ::testing::Test {
protected:
    void run(const std::string& path) {
        runUpdateNotice(http, host, opener, server.url(path), "http://download.example/page");
    }

    HttpClient http;
    FixtureServer server;
    MessageLog host;
    RecordingOpener opener;
};

TEST_F(UpdateNoticeTest, ANewerVersionIsAnnouncedAndItsPageOpened) {
    server.serve("/lsjc/var.txt", "7.2", "text/plain");
    run("/lsjc/var.txt");
    EXPECT_EQ(host.shown, std::vector<std::string>{"信息： 请下载最新版本"});
    EXPECT_EQ(opener.requests, std::vector<std::string>{"address http://download.example/page"});
}

TEST_F(UpdateNoticeTest, TheSameVersionAFailureOrAnErrorPageSayNothing) {
    server.serve("/same.txt", "7.1", "text/plain");
    // The body 9.9 would count as newer, so silence here shows that the status is respected.
    server.serve("/gone.txt", FixtureResponse{404, "text/plain", "9.9", {}});
    for (const char* path : {"/same.txt", "/gone.txt", "/missing.txt"}) run(path);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(opener.requests.empty());
    // Proves that all three addresses were really asked, so the silence is not from skipped
    // fetches.
    EXPECT_EQ(server.requests().size(), 3U);
}

TEST_F(UpdateNoticeTest, NoAddressMeansNoFetch) {
    runUpdateNotice(http, host, opener, Text(), "http://download.example/page");
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdateNoticeTest, TheTighterLimitsAreTheFetchsOwnAndLeaveTheClientsAlone) {
    HttpClientOptions options;
    options.limits.stallSeconds = 77;
    HttpClient own(options);
    server.serve("/v.txt", "7.0", "text/plain");
    runUpdateNotice(own, host, opener, server.url("/v.txt"), "http://download.example/page");
    EXPECT_EQ(own.limits().stallSeconds, 77);
    // Without a fetch, the unchanged 77 would prove nothing.
    EXPECT_EQ(server.requests().size(), 1U);
}

}  // namespace
}  // namespace lansong
