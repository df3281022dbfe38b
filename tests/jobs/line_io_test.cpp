#include "jobs/line_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "jobs/job_report.h"
#include "support/fixture_server.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::listNativeFolder;
using testing::readNativeFile;

// A picture body with zero bytes and line breaks in it, so a text-mode slip shows.
const std::string kPicture("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n\x1A\n", 16);

// The foundation's I/O below a job folder of a temporary save folder, one line of one job.
class FoundationIoTest : public ::testing::Test {
protected:
    FoundationIoTest() {
        job.lineCount = 1;
        job.cursor = 1;
        job.folder = temp.text() + "\\job\\";
        io.workBelow(temp.text());
        EXPECT_TRUE(io.createFolder(job.folder));
        server.serve("/a.jpg", kPicture, "image/jpeg");
        server.serve("/empty.jpg", "", "image/jpeg");
        server.serve("/page.jpg", "<!DOCTYPE html><html><body>shop</body></html>", "text/html");
        server.serve("/page.htm", "<html>item</html>", "text/html");
    }

    Text url(const std::string& path) const { return server.url(path); }
    std::vector<std::string> jobFiles() const { return listNativeFolder(temp.native("job")); }

    testing::FixtureServer server;
    testing::TempFolder temp;
    HttpClient http{testing::quickHttpOptions()};
    JobReport report;
    DownloadJob job;
    FoundationIo io{http, report, job};
};

// Whole or nothing, and the same whether the download was fetched ahead or not: a failure
// leaves no file and no part file behind, and a download fetched ahead is fetched once.
TEST_F(FoundationIoTest, ADownloadIsWholeOrNothingFetchedAheadOrNot) {
    struct Case {
        const char* path;
        ReasonKind failure;
    };
    const Case cases[] = {
        {"/a.jpg", ReasonKind::none},
        {"/empty.jpg", ReasonKind::emptyBody},
        {"/missing.jpg", ReasonKind::httpStatus},
        {"/page.jpg", ReasonKind::notAPicture},  // a web page is no picture
    };
    for (const int parallel : {1, 4}) {
        io.setParallel(parallel, parallel);
        for (const Case& c : cases) {
            server.clearRequests();
            const Text target = job.folder + "saved.jpg";
            if (parallel > 1) io.expect({Download{url(c.path), target}});
            const DownloadResult result = io.download(url(c.path), target);
            const std::string what = std::string(c.path) + " at " + std::to_string(parallel);
            EXPECT_EQ(result.fetchFailure.kind, c.failure) << what;
            EXPECT_TRUE(result.writeFailure.none()) << what;
            EXPECT_EQ(server.requestCount(c.path), 1) << what;
            if (c.failure == ReasonKind::none) {
                EXPECT_EQ(readNativeFile(temp.native("job/saved.jpg")), kPicture) << what;
                EXPECT_EQ(result.written.size, kPicture.size()) << what;
                EXPECT_EQ(jobFiles(), std::vector<std::string>{"saved.jpg"}) << what;
                std::filesystem::remove(temp.native("job/saved.jpg"));
            } else {
                EXPECT_TRUE(jobFiles().empty()) << what;
            }
        }
    }
}

TEST_F(FoundationIoTest, AFetchBringsABodyOrItsReasonAndABodyFetchedAheadComesOnce) {
    const FetchResult page = io.fetch(url("/page.htm"));
    EXPECT_TRUE(page.succeeded());
    EXPECT_EQ(textOfBytes(page.body), "<html>item</html>");
    EXPECT_EQ(page.contentType, "text/html");
    // No worker has a use for an empty body.
    EXPECT_EQ(io.fetch(url("/empty.jpg")).failure, reasonOf(ReasonKind::emptyBody));
    EXPECT_EQ(io.fetchText(url("/missing.htm")).failure, reasonOf(ReasonKind::httpStatus, 404));

    io.setParallel(4, 4);
    server.clearRequests();
    io.expectFetches({ExpectedFetch{1, url("/page.htm"), Text(), {}}});
    const TextFetchResult ahead = io.fetchText(url("/page.htm"));
    EXPECT_EQ(ahead.text, "<html>item</html>");
    EXPECT_EQ(ahead.contentType, "text/html");
    EXPECT_EQ(server.requestCount("/page.htm"), 1);
    // What waited in the job folder is gone once taken.
    EXPECT_TRUE(jobFiles().empty());
}

TEST_F(FoundationIoTest, FilesAreWrittenWholeAndReadBackNeverThroughALink) {
    const Bytes content = bytesOfText("detail");
    ASSERT_TRUE(io.writeFile(job.folder + "a.html", content).succeeded());
    EXPECT_EQ(io.readFile(job.folder + "a.html"), content);
    EXPECT_TRUE(io.fileExists(job.folder + "a.html"));
    EXPECT_TRUE(io.holdsFiles(job.folder));
    EXPECT_EQ(io.writeFile(job.folder + "none\\a.html", content).failure,
              reasonOf(ReasonKind::noFolder));

    // A link planted in the job folder is not read through, whatever it points at.
    testing::writeNativeFile(temp.native("outside.html"), "secret");
    std::filesystem::create_symlink(temp.native("outside.html"), temp.native("job/link.html"));
    EXPECT_TRUE(io.readFile(job.folder + "link.html").empty());
}

}  // namespace
}  // namespace lansong
