// A job on its own: its lines in order, empty lines passed over, the job folder's name and its
// refusal of links, each line's state, the end status, and two jobs at once.
#include "dispatch/job.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/job_fixture.h"
#include "support/model_snapshot.h"

namespace lansong {
namespace {

using testing::ClockOverride;
using testing::JobTest;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::readNativeFile;
using testing::utf8Of;

class JobLoopTest : public JobTest {
protected:
    JobLoopTest() {
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }
    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
};

// --- lines and the job folder -----------------------------------------------------------

TEST_F(JobLoopTest, AnEmptyLineIsTaggedAndPassedOverWithoutAWorker) {
    setLines({"", picture("2.jpg"), "", ""});

    ASSERT_TRUE(runJob());

    EXPECT_EQ(job->lineCount(), 4);
    EXPECT_EQ(recorder.linesStarted(), (std::vector<int>{1, 2, 3, 4}));
    // An empty line says nothing of itself; the end carries the last line's tag.
    EXPECT_EQ(utf8Of(recorder.statuses()),
              (std::vector<std::string>{
                  "（）正在创建文件夹名为：" + jobFolderName(4),
                  "（）文件夹：《" + jobFolderName(4) + "》已创建成功！",
                  "（2/4）正在下载，请稍等……",
                  "（4/4）全部下载完毕！",
              }));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(readNativeFile(jobFolder(4) + "/2.jpg"), "picture 2.jpg");
    for (int line = 1; line <= 4; ++line) EXPECT_EQ(job->lineState(line), LineState::finished);
}

TEST_F(JobLoopTest, LinesAreHandledInTheirOrder) {
    setLines({picture("3.jpg"), picture("1.jpg"), picture("4.jpg"), picture("2.jpg")});

    ASSERT_TRUE(runJob());

    std::vector<std::string> asked;
    for (const auto& request : server.requests()) asked.push_back(request.path);
    EXPECT_EQ(asked, (std::vector<std::string>{"/p/3.jpg", "/p/1.jpg", "/p/4.jpg", "/p/2.jpg"}));
}

struct FolderNameCase {
    DateTime time;
    int lineCount;
    const char* name;
};

TEST_F(JobLoopTest, TheJobFolderIsNamedAfterTheClockAndTheLineCount) {
    const FolderNameCase cases[] = {
        {{2014, 3, 5, 8, 7, 0}, 12, "20143587共淘图12个地址"},
        {{2023, 11, 25, 14, 30, 59}, 1, "202311251430共淘图1个地址"},
        {{2000, 1, 1, 0, 0, 0}, 2, "20001100共淘图2个地址"},
        {{1999, 12, 31, 23, 59, 59}, 3, "199912312359共淘图3个地址"},
    };
    for (const FolderNameCase& c : cases) {
        const ClockOverride clock(fixedClock, c.time);
        setLines(std::vector<std::string>(static_cast<std::size_t>(c.lineCount), "a.jpg"));
        Job started(JobSetup{jobLines, saveFolder, options}, http, fixedClock);
        ASSERT_TRUE(started.begin());  // only the start is looked at

        EXPECT_EQ(utf8OfText(started.folderName()), c.name);
        EXPECT_EQ(started.folder(), saveFolder + "\\" + started.folderName());
        EXPECT_TRUE(nativeExists(folder.native(c.name))) << c.name;
    }
}

TEST_F(JobLoopTest, EachPartOfTheFolderNameIsItsOwnReadingOfTheClock) {
    {
        // Reading k says year 2000 + k, and k for every other field.
        std::atomic<int> readings{0};
        const ClockOverride clock(fixedClock, [&readings] {
            const int k = ++readings;
            return DateTime{2000 + k, k, k, k, k, k};
        });
        Job started(JobSetup{{"a.jpg"}, saveFolder, options}, http, fixedClock);
        ASSERT_TRUE(started.begin());
        EXPECT_EQ(utf8OfText(started.folderName()), "20012345共淘图1个地址");
    }
    {
        // The hour turns after the fourth reading: 08:59 and 09:00 become "80".
        std::atomic<int> readings{0};
        const ClockOverride clock(fixedClock, [&readings] {
            return ++readings <= 4 ? DateTime{2014, 3, 5, 8, 59, 59}
                                   : DateTime{2014, 3, 5, 9, 0, 0};
        });
        Job started(JobSetup{{"a.jpg", "b.jpg"}, saveFolder, options}, http, fixedClock);
        ASSERT_TRUE(started.begin());
        EXPECT_EQ(utf8OfText(started.folderName()), "20143580共淘图2个地址");
    }
}

TEST_F(JobLoopTest, TwoStartsInOneMinuteShareTheFolder) {
    setLines({picture("1.jpg")});
    ASSERT_TRUE(runJob());
    server.serve("/q/1.jpg", "another picture", "image/jpeg");
    setLines({server.url("/q/1.jpg")});

    ASSERT_TRUE(runJob());

    EXPECT_EQ(server.requestCount("/q/1.jpg"), 0);  // the name is already there
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
}

// --- line states and the end ---------------------------------------------------------------

TEST_F(JobLoopTest, EachLineEndsFinishedFailedOrWithAFailedDownload) {
    const std::string missingPackage = folder.native("missing.csv");
    setLines({picture("1.jpg"), picture("missing.jpg"), server.url("/gone.htm?id=1"),
              missingPackage, ""});
    EXPECT_EQ(Job(JobSetup{jobLines, saveFolder, options}, http, fixedClock).lineState(1),
              LineState::notStarted);

    ASSERT_TRUE(runJob());

    const std::vector<LineEnd> ends = recorder.lineEnds();
    ASSERT_EQ(ends.size(), 5u);
    const LineState expected[] = {LineState::finished, LineState::finished, LineState::failed,
                                  LineState::failed, LineState::finished};
    const bool downloadFailed[] = {false, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ends[i].line, i + 1);
        EXPECT_EQ(ends[i].state, expected[i]) << "line " << i + 1;
        EXPECT_EQ(ends[i].downloadFailed, downloadFailed[i]) << "line " << i + 1;
        EXPECT_EQ(job->lineState(i + 1), expected[i]) << "line " << i + 1;
    }
    // Each failure names its line, its subject and the kind of its reason.
    const std::vector<JobFailure> failures = recorder.failures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0].line, 2);
    EXPECT_EQ(failures[0].scope, FailureScope::download);
    EXPECT_EQ(failures[0].subject, textOfUtf8(picture("missing.jpg")));
    EXPECT_EQ(failures[0].reason, reasonOf(ReasonKind::httpStatus, 404));
    EXPECT_EQ(failures[1].line, 3);
    EXPECT_EQ(failures[1].scope, FailureScope::line);
    EXPECT_EQ(failures[1].reason, reasonOf(ReasonKind::httpStatus, 404));
    EXPECT_EQ(failures[2].line, 4);
    EXPECT_EQ(failures[2].reason, reasonOf(ReasonKind::fileMissing));

    const JobSummary summary = recorder.summary();
    EXPECT_EQ(summary.folder, job->folder());
    EXPECT_EQ(summary.lines, 5);
    EXPECT_EQ(summary.newFiles, 1);
    EXPECT_EQ(summary.failedDownloads, 1);
    EXPECT_EQ(summary.failedLines, 2);
    EXPECT_EQ(statusText(), "（5/5）全部下载完毕！有2个地址处理失败，有1个图片下载失败。");
}

TEST_F(JobLoopTest, FailedDownloadsAreCountedPerJobInTheEndStatus) {
    setLines({picture("1.jpg"), picture("missing-a.jpg"), picture("missing-b.jpg")});
    ASSERT_TRUE(runJob());

    EXPECT_EQ(statusText(), "（3/3）全部下载完毕！有2个图片下载失败。");
    EXPECT_EQ(job->tally().failedDownloads, 2);
    EXPECT_EQ(job->tally().newFiles, 1);

    setLines({picture("2.jpg")});
    ASSERT_TRUE(runJob());
    EXPECT_EQ(statusText(), "（1/1）全部下载完毕！");
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

TEST_F(JobLoopTest, FailedLinesAreNamedBesideFailedPicturesInTheEndStatus) {
    setLines({server.url("/gone.htm?id=1"), picture("1.jpg")});
    ASSERT_TRUE(runJob());
    EXPECT_EQ(statusText(), "（2/2）全部下载完毕！有1个地址处理失败。");
    EXPECT_EQ(job->tally().failedLines, 1);
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

// A record that can't be written takes nothing from the job but the chance to continue it: the
// job runs on, says so once, and counts it as no failed picture.
TEST_F(JobLoopTest, ARecordThatCannotBeWrittenIsToldOnceAndTheJobRunsOn) {
    setLines({picture("1.jpg"), picture("2.jpg")});
    std::filesystem::create_directories(jobFolder(2) + "/.lansong-job");  // no file can be there
    ASSERT_TRUE(runJob());

    EXPECT_EQ(readNativeFile(jobFolder(2) + "/1.jpg"), "picture 1.jpg");
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/2.jpg"), "picture 2.jpg");
    EXPECT_EQ(statusText(), "（2/2）全部下载完毕！");
    const std::vector<JobFailure> failures = recorder.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(utf8OfText(failures[0].subject).find(".lansong-job"), std::string::npos);
    EXPECT_FALSE(failures[0].reason.none());
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

// --- a job that can't run ----------------------------------------------------------------

TEST_F(JobLoopTest, AJobFolderThatCannotBeMadeIsNamedAndTheJobDoesNotStart) {
    testing::writeNativeFile(folder.native("a file"), "x");
    for (const char* name : {"missing", "a file"}) {
        saveFolder = folder.text() + "/" + name;
        setLines({picture("1.jpg")});

        EXPECT_FALSE(runJob()) << name;

        EXPECT_EQ(statusText(), "（）文件夹：《" + jobFolderName(1) + "》创建失败！");
        const std::string message = utf8OfText(folderFailureMessage(*job));
        // The path as the system writes it: "/" between the folders.
        EXPECT_EQ(message, "无法创建文件夹：" + utf8OfText(saveFolder) + "/" + jobFolderName(1) +
                               "\r\n请检查保存位置是否存在、是否可以写入。");
    }
    EXPECT_FALSE(nativeExists(folder.native("missing")));
    EXPECT_EQ(server.requests().size(), 0u);
}

// A symlink planted under the job folder's name (the name is predictable) is no job folder:
// nothing is written through it, and the job is refused as when the folder can't be made.
TEST_F(JobLoopTest, ASymlinkUnderTheJobFolderNameIsRefused) {
    const std::string elsewhere = folder.native("elsewhere");
    ASSERT_TRUE(testing::makeNativeFolder(elsewhere));
    ASSERT_EQ(::symlink(elsewhere.c_str(), jobFolder(1).c_str()), 0);
    setLines({picture("1.jpg")});

    EXPECT_FALSE(runJob());

    EXPECT_TRUE(listNativeFolder(elsewhere).empty());
    EXPECT_EQ(server.requests().size(), 0u);
}

// The job folder swapped for a symlink while the job runs: no download goes through the link,
// neither the one under way nor those after it, which fail as unwritable.
TEST_F(JobLoopTest, AJobFolderSwappedForASymlinkMidJobIsNotFollowed) {
    const std::string elsewhere = folder.native("elsewhere");
    const std::string moved = folder.native("moved");
    ASSERT_TRUE(testing::makeNativeFolder(elsewhere));
    const std::string jobPath = jobFolder(3);
    server.handle("/p/swap.jpg", [&](const httplib::Request&, httplib::Response& r) {
        if (std::rename(jobPath.c_str(), moved.c_str()) == 0) {
            static_cast<void>(::symlink(elsewhere.c_str(), jobPath.c_str()));
        }
        r.set_content("picture swap", "image/jpeg");
    });
    setLines({picture("swap.jpg"), picture("1.jpg"), picture("2.jpg")});

    ASSERT_TRUE(runJob());

    // The job goes on in the folder it made, wherever that went, never through the link.
    EXPECT_TRUE(listNativeFolder(elsewhere).empty());
    EXPECT_EQ(readNativeFile(moved + "/swap.jpg"), "picture swap");
    EXPECT_EQ(readNativeFile(moved + "/1.jpg"), "picture 1.jpg");
    EXPECT_EQ(job->tally().failedDownloads, 0);
}

// --- two jobs at once -------------------------------------------------------------------

// Every file below `root`, by relative path, with its bytes; the offline descriptions' links to
// the pictures beside them name `root` as "<root>".
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (testing::isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        std::string bytes = entry.is_regular_file() ? readNativeFile(entry.path()) : "<dir>";
        for (std::size_t at = bytes.find(root); at != std::string::npos; at = bytes.find(root)) {
            bytes.replace(at, root.size(), "<root>");
        }
        tree[relative] = bytes;
    }
    return tree;
}

// Two jobs in one process, each with its own save folder and options, through one HTTP client:
// each leaves exactly the tree it leaves alone.
TEST_F(JobLoopTest, TwoJobsAtOnceLeaveWhatEachLeavesAlone) {
    const std::string base = server.url("");
    for (const char* name : {"m1", "m2", "d1", "d2"}) {
        server.serve(std::string("/img/") + name + ".jpg", std::string("bytes of ") + name,
                     "image/jpeg");
    }
    const auto page = [&](const std::string& title, const std::string& desc) {
        return "<html><head><title>" + title + "</title></head><body>" + "<img src=\"" + base +
               "/img/m1.jpg_60x60.jpg\"><img src=\"" + base + "/img/m2.jpg\">" +
               "<script>var g_config = {\"descUrl\":\"" + base + desc + "\"};</script>" +
               "</body></html>";
    };
    server.serve("/item1.htm", page("one", "/desc1.js"), "text/html");
    server.serve("/item2.htm", page("two", "/desc2.js"), "text/html");
    server.serve("/desc1.js", "var desc='<p><img src=\"" + base + "/img/d1.jpg\"></p>';");
    server.serve("/desc2.js", "var desc='<p><img src=\"" + base + "/img/d2.jpg\"></p>';");
    const TextList firstLines{textOfUtf8(base + "/item1.htm?id=1"), textOfUtf8(picture("1.jpg")),
                              textOfUtf8(base + "/item2.htm?id=2")};
    const TextList secondLines{textOfUtf8(base + "/item2.htm?id=2"), textOfUtf8(picture("2.jpg")),
                               textOfUtf8(base + "/gone.jpg")};
    JobOptions unsorted;
    setOption(unsorted, OptionFlag::sorted, false);
    const auto runIn = [&](const std::string& name, const TextList& its,
                           const JobOptions& jobOptions) {
        EXPECT_TRUE(testing::makeNativeFolder(folder.native(name)));
        auto made = std::make_unique<Job>(
            JobSetup{its, folder.text() + "\\" + textOfUtf8(name), jobOptions}, http, fixedClock);
        EXPECT_TRUE(made->begin());
        return made;
    };

    runIn("firstalone", firstLines, options)->run();
    runIn("secondalone", secondLines, unsorted)->run();
    const std::unique_ptr<Job> first = runIn("first", firstLines, options);
    const std::unique_ptr<Job> second = runIn("second", secondLines, unsorted);
    std::thread other([&] { second->run(); });
    first->run();
    other.join();

    const auto firstAlone = treeOf(folder.native("firstalone"));
    const auto secondAlone = treeOf(folder.native("secondalone"));
    EXPECT_GT(firstAlone.size(), 8u);
    EXPECT_GT(secondAlone.size(), 3u);
    EXPECT_EQ(treeOf(folder.native("first")), firstAlone);
    EXPECT_EQ(treeOf(folder.native("second")), secondAlone);
    EXPECT_EQ(first->tally().newFiles, 7);
    EXPECT_EQ(second->tally().failedDownloads, 1);
}

}  // namespace
}  // namespace lansong
