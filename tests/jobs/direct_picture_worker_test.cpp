/*
 * Runs the job that takes one picture address per input line, and checks the files, requests, log,
 * status line and tally it leaves. For each line the job removes "_.webp", logs the address, takes
 * the file name from the last segment, skips a name already in the job folder, and otherwise
 * fetches and saves the picture. A failure adds a second log entry and is counted, and the job
 * moves on to the next line. Tests set up the server's answers first, pass their lines to
 * runLines, and then read the results.
 */
#include "jobs/direct_picture_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/failing_servers.h"
#include "support/job_fixture.h"
#include "support/model_snapshot.h"

namespace lansong {
namespace {

using testing::JobTest;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::readNativeFile;

// A picture body with zero bytes and line breaks in it, so a text-mode slip shows.
std::string pictureBody(const std::string& tag) {
    // The length has to be given, because a string built from the bare literal would end at its
    // first zero byte, after four bytes. The 16 covers the 15 bytes written out and the literal's
    // closing zero. The tag makes each body different, so a file saved under the wrong name is
    // noticed.
    return std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0\r\n\x1A\n", 16) + tag;
}

using testing::utf8Of;

class DirectPictureWorkerTest : public JobTest {
protected:
    void servePicture(const std::string& path) {
        server.serve(path, pictureBody(path), "image/jpeg");
    }
    // Replaces the input lines and runs one job. It may be called again within a test: the server,
    // its request counts and the save folder stay as they are.
    bool runLines(const std::vector<std::string>& lines) {
        setLines(lines);
        return runJob();
    }
    std::string logText() const { return utf8OfText(recorder.log()); }
    // The count must be the number of lines given to the job, since the job folder's name is
    // worked out from it.
    std::vector<std::string> jobFiles(int lineCount) const {
        return listNativeFolder(jobFolder(lineCount));
    }
};

TEST_F(DirectPictureWorkerTest, SavesThePictureUnderTheLastSegmentOfItsAddress) {
    servePicture("/bao/uploaded/i4/T1x.jpg");
    servePicture("/a/b.gif");
    servePicture("/c.png");

    ASSERT_TRUE(runLines(
        {server.url("/bao/uploaded/i4/T1x.jpg"), server.url("/a/b.gif"), server.url("/c.png")}));
    EXPECT_EQ(jobFiles(3), (std::vector<std::string>{"T1x.jpg", "b.gif", "c.png"}));
    EXPECT_EQ(readNativeFile(jobFolder(3) + "/T1x.jpg"), pictureBody("/bao/uploaded/i4/T1x.jpg"));
    EXPECT_EQ(readNativeFile(jobFolder(3) + "/c.png"), pictureBody("/c.png"));
    EXPECT_EQ(job->tally().newFiles, 3);
}

TEST_F(DirectPictureWorkerTest, EveryWebpSuffixIsRemovedBeforeTheFetch) {
    servePicture("/p/a.jpg");
    servePicture("/p/b.jpg");

    // In the second address the suffix occurs twice, and both go: "b_.webp.jpg_.webp" becomes
    // "b.jpg". The request, the file name and the log all use the shortened address.
    ASSERT_TRUE(runLines({server.url("/p/a.jpg_.webp"), server.url("/p/b_.webp.jpg_.webp")}));
    std::vector<std::string> asked;
    for (const auto& request : server.requests()) asked.push_back(request.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(jobFiles(2), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(logText(), server.url("/p/a.jpg") + "\r\n" + server.url("/p/b.jpg") + "\r\n");
}

TEST_F(DirectPictureWorkerTest, EachRunWritesTheFixedStepsOfALine) {
    servePicture("/p/a.jpg");
    ASSERT_TRUE(runLines({server.url("/p/a.jpg")}));

    EXPECT_EQ(recorder.busy(), (std::vector<bool>{true, false}));
    // A single line moves the bar to 50 and then 100, and the last entry sets it back to 0.
    EXPECT_EQ(recorder.progress(), (std::vector<int>{50, 100, 0}));
    EXPECT_EQ(utf8Of(recorder.counters()), (std::vector<std::string>{"新下载：1个文件"}));
}

TEST_F(DirectPictureWorkerTest, TheSameAddressTwiceIsFetchedOnce) {
    servePicture("/p/a.jpg");
    ASSERT_TRUE(runLines({server.url("/p/a.jpg"), server.url("/p/a.jpg")}));
    EXPECT_EQ(server.requestCount("/p/a.jpg"), 1);
    // The second line leaves the counter as the first left it.
    EXPECT_EQ(utf8Of(recorder.counters()), (std::vector<std::string>{"新下载：1个文件"}));
    const std::string logged = server.url("/p/a.jpg") + "\r\n";
    // The address is logged before the check for an existing file, so a skipped line appears in
    // the log just like a fetched one.
    EXPECT_EQ(logText(), logged + logged);
    EXPECT_EQ(job->tally().newFiles, 1);
}

TEST_F(DirectPictureWorkerTest, ANameAlreadyInTheJobFolderIsSkippedWhateverItsFolder) {
    servePicture("/first/same.jpg");
    servePicture("/second/same.jpg");

    ASSERT_TRUE(runLines({server.url("/first/same.jpg"), server.url("/second/same.jpg")}));
    // The file name alone decides. The second address holds a different picture, but it is never
    // requested, and the first one's content stays.
    EXPECT_EQ(server.requestCount("/second/same.jpg"), 0);
    EXPECT_EQ(jobFiles(2), std::vector<std::string>{"same.jpg"});
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/same.jpg"), pictureBody("/first/same.jpg"));
}

TEST_F(DirectPictureWorkerTest, AFailedFetchLeavesNoFileAndIsTriedAgainLater) {
    ASSERT_TRUE(runLines({server.url("/p/gone.jpg")}));
    // An HTTP 404 is final for this job and is not asked for again, unlike the 503 in a later
    // test.
    EXPECT_EQ(server.requestCount("/p/gone.jpg"), 1);
    EXPECT_EQ(jobFiles(1), std::vector<std::string>{});
    EXPECT_EQ(job->tally().failedDownloads, 1);
    EXPECT_EQ(job->tally().newFiles, 0);
    EXPECT_EQ(statusText(), "（1/1）全部下载完毕！有1个图片下载失败。");
    // Whatever the counter showed during the fetch, it must not end the line claiming a file.
    EXPECT_EQ(utf8OfText(recorder.counter()), "新下载：0个文件");

    // A later job in the same folder tries the picture again.
    servePicture("/p/gone.jpg");
    // One line again gives the same job folder. The picture is fetched only because the failed
    // attempt left no file under its name.
    ASSERT_TRUE(runLines({server.url("/p/gone.jpg")}));
    EXPECT_EQ(server.requestCount("/p/gone.jpg"), 2);
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/gone.jpg"), pictureBody("/p/gone.jpg"));
    EXPECT_EQ(statusText(), "（1/1）全部下载完毕！");
}

TEST_F(DirectPictureWorkerTest, WhileAPassingFailureWaitsTheStatusLineSaysSo) {
    // The server answers 503 twice and then sends the picture, so the job has to wait two times
    // before it succeeds.
    server.handle(
        "/p/busy.jpg",
        testing::failingThen(2, 503, {},
                             testing::FixtureResponse{200, "image/jpeg", pictureBody("b"), {}}));
    ASSERT_TRUE(runLines({server.url("/p/busy.jpg")}));

    const std::string address = server.url("/p/busy.jpg");
    const std::vector<std::string> shown = utf8Of(recorder.statuses());
    // The checks below index up to 6, so the test must stop here if the number of texts is
    // different.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[2], "（1/1）正在下载，请稍等……");
    EXPECT_EQ(shown[3], "（1/1）HTTP 503，1秒后第1次重试：" + address);
    EXPECT_EQ(shown[4], "（1/1）HTTP 503，1秒后第2次重试：" + address);
    EXPECT_EQ(shown[5], "（1/1）正在下载，请稍等……");  // shown again once the fetch is over
    EXPECT_EQ(shown[6], "（1/1）全部下载完毕！");
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/busy.jpg"), pictureBody("b"));
    // Retries show up in the status line only. Once the picture has arrived, the log holds nothing
    // but its address.
    EXPECT_EQ(logText(), address + "\r\n");
}

TEST_F(DirectPictureWorkerTest, AnEmptyBodyIsAFailedDownloadToo) {
    server.serve("/p/empty.jpg", "", "image/jpeg");

    ASSERT_TRUE(runLines({server.url("/p/empty.jpg")}));

    // Writing the empty body would leave a file that later jobs take for a finished picture and
    // skip.
    EXPECT_EQ(jobFiles(1), std::vector<std::string>{});
    EXPECT_EQ(job->tally().failedDownloads, 1);
    EXPECT_EQ(logText(), server.url("/p/empty.jpg") + "\r\n【失败】" + server.url("/p/empty.jpg") +
                             "：服务器返回的内容为空\r\n");
}

TEST_F(DirectPictureWorkerTest, TheSaveFolderMayEndInABackslashOrNot) {
    servePicture("/p/a.jpg");
    for (const Text& save : {folder.text(), folder.text() + "\\"}) {
        saveFolder = save;

        ASSERT_TRUE(runLines({server.url("/p/a.jpg")}));

        // Both spellings have to lead to the same job folder. A missing or doubled separator
        // handled wrongly would show as another entry here.
        EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{jobFolderName(1)});
        EXPECT_EQ(jobFiles(1), std::vector<std::string>{"a.jpg"});
        // Without this the second round would find a.jpg and skip the fetch, and the count of 2
        // below could not be reached.
        std::filesystem::remove(jobFolder(1) + "/a.jpg");
    }
    EXPECT_EQ(server.requestCount("/p/a.jpg"), 2);
}

TEST_F(DirectPictureWorkerTest, ASaveFolderEndingInATrailByteLikeABackslashStillGetsOne) {
    // The GBK form of "淺" is 9C 5C: its second byte is the backslash byte, but it is no
    // separator.
    const std::string save = folder.native("淺");
    ASSERT_TRUE(std::filesystem::create_directory(save));
    saveFolder = folder.text() + "/" + textOfUtf8("淺");
    // Makes sure the text really ends in the backslash byte, as the test proves nothing otherwise.
    // A job that looked at the last byte alone would take the separator as given and join the job
    // folder's name onto "淺".
    ASSERT_EQ(rightText(saveFolder, 1), "\\");
    servePicture("/p/a.jpg");

    ASSERT_TRUE(runLines({server.url("/p/a.jpg")}));

    EXPECT_EQ(listNativeFolder(save + "/" + jobFolderName(1)), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

TEST_F(DirectPictureWorkerTest, ABackslashInTheLastSegmentCutsTheName) {
    servePicture("/p/dir\\sub\\name.jpg");
    servePicture("/p/..\\..\\up.jpg");

    ASSERT_TRUE(runLines({server.url("/p/dir\\sub\\name.jpg"), server.url("/p/..\\..\\up.jpg")}));
    EXPECT_EQ(jobFiles(2), (std::vector<std::string>{"name.jpg", "up.jpg"}));
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{jobFolderName(2)});
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

TEST_F(DirectPictureWorkerTest, ANameThatCannotBeAFileIsLoggedAndCountedAsFailed) {
    // Once "_.webp" is gone these end in "/.", "/.." and a backslash.
    const std::vector<std::string> lines = {server.url("/p/._.webp"), server.url("/p/.._.webp"),
                                            server.url("/p/x\\_.webp")};

    ASSERT_TRUE(runLines(lines));
    EXPECT_EQ(jobFiles(3), std::vector<std::string>{});
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{jobFolderName(3)});
    // Such names are refused before any request is made. After the cut they are ".", ".." and, for
    // the backslash, empty.
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(job->tally().failedDownloads, 3);
    EXPECT_EQ(statusText(), "（3/3）全部下载完毕！有3个图片下载失败。");
    std::string log;
    for (const char* path : {"/p/.", "/p/..", "/p/x\\"}) {
        log +=
            server.url(path) + "\r\n【失败】" + server.url(path) + "：地址中没有可用的文件名\r\n";
    }
    // Each refused line leaves two entries, the address itself and the failure with its reason,
    // both without the "_.webp".
    EXPECT_EQ(logText(), log);
}

TEST_F(DirectPictureWorkerTest, AnAddressEndingInASlashIsNamedAfterThePieceBeforeIt) {
    servePicture("/p/folder/");

    // Once the suffix is gone the address ends in "/p/folder/". The slash is still sent to the
    // server but ignored for the name, and the file gets no extension because the address has
    // none.
    ASSERT_TRUE(runLines({server.url("/p/folder/_.webp")}));

    EXPECT_EQ(jobFiles(1), std::vector<std::string>{"folder"});
}

TEST_F(DirectPictureWorkerTest, TheLogHoldsEveryAddressOnALineOfItsOwn) {
    servePicture("/p/a.jpg");

    ASSERT_TRUE(runLines(
        {server.url("/p/a.jpg"), server.url("/p/gone.png"), server.url("/p/a.jpg_.webp")}));

    const std::string a = server.url("/p/a.jpg");
    const std::string gone = server.url("/p/gone.png");
    // The failure comes right after its own address and before the next line's. The third line
    // equals the first once "_.webp" is removed, so it is logged but not fetched again.
    EXPECT_EQ(logText(), a + "\r\n" + gone + "\r\n【失败】" + gone + "：HTTP 404\r\n" + a + "\r\n");
}

TEST_F(DirectPictureWorkerTest, AGbkNameIsFetchedAsGbkAndSavedUnderItsUtf8Name) {
    // Typed in UTF-8, kept as GBK in the box, sent percent-encoded, written in UTF-8.
    server.serve("/p/%CD%BC%C6%AC.jpg", pictureBody("gbk"), "image/jpeg");

    // "图片" is the four bytes CD BC C6 AC in GBK, and those are what the request must carry in
    // percent form. Its UTF-8 form would be six bytes and would miss the served path.
    ASSERT_TRUE(runLines({server.url("/p/图片.jpg")}));

    EXPECT_EQ(jobFiles(1), std::vector<std::string>{"图片.jpg"});
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/图片.jpg"), pictureBody("gbk"));
}

}  // namespace
}  // namespace lansong
