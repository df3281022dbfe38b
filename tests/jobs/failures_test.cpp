#include "jobs/failures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "jobs/job_report.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/job_recorder.h"
#include "support/quick_http.h"

namespace lansong {
namespace {

using testing::JobRecorder;

Text repeated(const Text& piece, int times) {
    Text text;
    for (int n = 0; n < times; ++n) text += piece;
    return text;
}

TEST(ShownSubject, AtMostTheShownCharactersCutAtACharacter) {
    const Text ascii(kShownCharacters, 'a');
    const Text before(kShownCharacters - 1, 'a');
    struct Case {
        const char* what;
        Text subject;
        Text shown;
    };
    const Case cases[] = {
        {"a short subject", "http://a.example/1.jpg", "http://a.example/1.jpg"},
        {"exactly the cap", ascii, ascii},
        {"one past it", ascii + "b", ascii + GBK_TEXT("…")},
        // A character of two bytes counts as one and is never cut in two.
        {"a two-byte character at the cap", before + GBK_TEXT("好好"), before + GBK_TEXT("好…")},
        {"two-byte characters only", repeated(GBK_TEXT("好"), kShownCharacters + 50),
         repeated(GBK_TEXT("好"), kShownCharacters) + GBK_TEXT("…")},
    };
    for (const Case& c : cases) EXPECT_EQ(shownSubject(c.subject), c.shown) << c.what;
}

TEST(RetryMessage, NamesTheFailureTheWaitInWholeSecondsUpAndTheTry) {
    HttpResponse unavailable;
    unavailable.transferred = true;
    unavailable.status = 503;
    unavailable.failure = FetchFailure::httpStatus;
    const Text address = "http://a.example/1.jpg";
    struct Case {
        int milliseconds;
        int nextTry;
        const char* shown;
    };
    const Case cases[] = {
        {1000, 2, "）HTTP 503，1秒后第1次重试：http://a.example/1.jpg"},
        {1001, 2, "）HTTP 503，2秒后第1次重试：http://a.example/1.jpg"},
        {30, 3, "）HTTP 503，1秒后第2次重试：http://a.example/1.jpg"},
    };
    for (const Case& c : cases) {
        const RetryNotice notice{address, c.nextTry, std::chrono::milliseconds(c.milliseconds),
                                 unavailable};
        EXPECT_EQ(utf8OfText(retryMessage(notice)), c.shown) << c.milliseconds;
    }
}

// A line's failures against a real fixture server: each is told once, with its line, and
// counted where it belongs.
class LineFailuresTest : public ::testing::Test {
protected:
    LineFailuresTest() {
        report.listen(recorder);
        job.lineCount = 4;
        job.cursor = 3;
        report.beginLine(3, 4);
        server.serve("/here.jpg", "picture", "image/jpeg");
    }

    Text url(const std::string& path) const { return server.url(path); }

    testing::FixtureServer server;
    HttpClient http{testing::quickHttpOptions()};
    testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 9}};
    JobRecorder recorder;
    JobReport report;
    DownloadJob job;
    JobTally tally;
    FoundationIo io{http, report, job};
    LineContext line{report, job, tally, io, clock};
};

TEST_F(LineFailuresTest, ADownloadOrAWriteIsCountedAsAFailedDownloadAndAWallIsNoted) {
    failWrite(line, "save\\job\\1.jpg", reasonOf(ReasonKind::diskFull));
    failDownload(line, "http://a.example/1.jpg", wallReason(Wall::login, "https://login/"));
    failDownload(line, "http://a.example/2.jpg", wallReason(Wall::verification, "https://v/"));
    EXPECT_EQ(tally.failedDownloads, 3);
    EXPECT_EQ(tally.failedLines, 0);
    EXPECT_EQ(tally.walls, 2);
    // The first wall is the one a user is sent to.
    EXPECT_EQ(tally.firstWall.wall, Wall::login);
    EXPECT_EQ(tally.firstWall.address, "https://login/");
    EXPECT_EQ(tally.firstWall.line, 3);

    const std::vector<JobFailure> failures = recorder.failures();
    ASSERT_EQ(failures.size(), 3u);
    for (const JobFailure& failure : failures) {
        EXPECT_EQ(failure.line, 3);
        EXPECT_EQ(failure.scope, FailureScope::download);
    }
    // A path is named as the system writes it.
    EXPECT_EQ(failures[0].subject, displayPath("save\\job\\1.jpg"));
    EXPECT_EQ(failures[1].reason.kind, ReasonKind::loginRequired);
}

TEST_F(LineFailuresTest, AFailedLineShowsItsStatusAndIsCountedAsALine) {
    failLine(line, GBK_TEXT("）不是宝贝页面"), "http://a.example/item.htm",
             reasonOf(ReasonKind::notAnItemPage));
    EXPECT_EQ(tally.failedLines, 1);
    EXPECT_EQ(tally.failedDownloads, 0);
    EXPECT_EQ(tally.walls, 0);
    EXPECT_EQ(utf8OfText(recorder.status()), "（3/4）不是宝贝页面");
    const std::vector<JobFailure> failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].scope, FailureScope::line);
    EXPECT_EQ(failures[0].subject, "http://a.example/item.htm");
    EXPECT_EQ(failures[0].reason.kind, ReasonKind::notAnItemPage);
}

TEST_F(LineFailuresTest, AFetchThatFailsIsToldOnceAndOneThatSucceedsTellsNothing) {
    const FetchResult got = fetchReporting(line, url("/here.jpg"));
    EXPECT_TRUE(got.succeeded());
    EXPECT_EQ(textOfBytes(got.body), "picture");
    EXPECT_EQ(got.contentType, "image/jpeg");
    EXPECT_TRUE(recorder.failures().empty());

    // No address is nothing to fetch, not a failure.
    EXPECT_TRUE(fetchOrReport(line, Text()).empty());
    EXPECT_TRUE(recorder.failures().empty());

    EXPECT_TRUE(fetchOrReport(line, url("/missing.jpg")).empty());
    const std::vector<JobFailure> failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].subject, url("/missing.jpg"));
    EXPECT_EQ(failures[0].reason, reasonOf(ReasonKind::httpStatus, 404));
    EXPECT_EQ(tally.failedDownloads, 1);
}

}  // namespace
}  // namespace lansong
