// Jobs that survive: a job killed with SIGKILL anywhere is taken up again with --continue in
// its folder and leaves what one uninterrupted run leaves, asking only for what was missing;
// failed lines and pictures are fetched again once the server answers; and what --continue
// refuses leaves the folder as it was.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/cli_runner.h"
#include "dispatch/job_record.h"
#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/fixture_server.h"
#include "support/old_shape_item.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::EnvironmentOverride;
using testing::FixtureServer;
using testing::TempFolder;
using testing::TestClock;

constexpr DateTime kStart{2014, 3, 5, 8, 7, 30};
// The continued run's clock: an item folder named by the clock anew would differ.
constexpr DateTime kLater{2014, 3, 5, 8, 9, 45};
const char* const kRecord = ".lansong-job";
const char* const kPackage = "岚松集萃CSV复合数据包.csv";

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

CliResult runCliAt(const std::vector<std::string>& arguments, const DateTime& time) {
    const TestClock clock{time};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = cli::runCli(arguments, {in, out, err}, clock, testing::quickHttpOptions());
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Every file below `root` by relative path with its bytes, the record aside (its job ids differ
// from run to run), and the package's record times made one.
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        if (entry.path().filename() == kRecord) continue;
        std::string content =
            entry.is_regular_file() ? testing::readNativeFile(entry.path()) : "<dir>";
        for (const DateTime& time : {kStart, kLater}) {
            const std::string stamp = timestampText(time);
            for (std::size_t at = 0; (at = content.find(stamp, at)) != std::string::npos;) {
                content.replace(at, stamp.size(), "<time>");
            }
        }
        tree[relative] = content;
    }
    return tree;
}

// The paths that differ, each with what both hold, for a readable failure.
std::string differences(const std::map<std::string, std::string>& actual,
                        const std::map<std::string, std::string>& expected) {
    std::string out;
    std::set<std::string> paths;
    for (const auto& [path, content] : actual) paths.insert(path);
    for (const auto& [path, content] : expected) paths.insert(path);
    for (const std::string& path : paths) {
        const auto a = actual.find(path);
        const auto e = expected.find(path);
        if (a != actual.end() && e != expected.end() && a->second == e->second) continue;
        out += path + "\n  has: " + (a == actual.end() ? "<missing>" : a->second) +
               "\n  not: " + (e == expected.end() ? "<missing>" : e->second) + "\n";
    }
    return out;
}

std::string onlyEntryOf(const std::string& folder) {
    const std::vector<std::string> entries = testing::listNativeFolder(folder);
    return entries.size() == 1 ? folder + "/" + entries[0] : std::string();
}

class ContinueJobTest : public ::testing::Test {
protected:
    // A handler still held back lets go, so that the server can stop.
    ~ContinueJobTest() override { released = true; }

    ContinueJobTest() {
        const std::string base = server.url("");
        // Line 1 by id; line 2 has no id, so its item folder is named by the clock.
        servePage("/a.htm", "一号", {"m1", "m2"}, "/desc/a.js", {"d1", "d2", "d3"});
        servePage("/b.htm", "二号", {"m3"}, "/desc/b.js", {"d4", "d5"});
        servePage("/c.htm", "三号", {"m4"}, "/desc/c.js", {"d6"});
        for (const char* name : {"m1", "m2", "m3", "m4", "d1", "d2", "d3", "d4", "d5", "d6"}) {
            serve(std::string("/img/") + name + ".jpg", std::string("picture ") + name,
                  "image/jpeg");
        }
        lines = {server.url("/a.htm?id=1"), server.url("/b.htm"), server.url("/c.htm?id=3")};
    }

    void servePage(const std::string& path, const std::string& title,
                   const std::vector<std::string>& mains, const std::string& description,
                   const std::vector<std::string>& details) {
        const testing::OldShapeItem item =
            testing::oldShapeItem(server.url(""), title, mains, description, details);
        serve(path, item.page, "text/html; charset=gbk");
        serve(description, item.description, "text/html; charset=gbk");
    }

    // Serves `path`; the child running the job is killed when it asks for the path chosen.
    void serve(const std::string& path, std::string body, std::string type) {
        {
            const std::lock_guard<std::mutex> lock(handlerMutex);
            bodies[path] = {std::move(body), std::move(type)};
        }
        server.handle(path, [this, path](const httplib::Request&, httplib::Response& response) {
            const std::lock_guard<std::mutex> lock(handlerMutex);
            if (path == killAt && child > 0) {
                // Told before the kill: the test's wait returns as soon as the child is gone.
                killed = true;
                ::kill(child, SIGKILL);
            }
            if (path == stallAt) {
                handlerMutex.unlock();
                while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                handlerMutex.lock();
            }
            const auto& [content, contentType] = bodies.at(path);
            if (failing.count(path) != 0) {
                response.status = 503;
                return;
            }
            response.set_content(content, contentType);
        });
    }

    // The paths answered with 503 from now on.
    void failFor(std::set<std::string> paths) {
        const std::lock_guard<std::mutex> lock(handlerMutex);
        failing = std::move(paths);
    }

    std::vector<std::string> arguments() const {
        std::vector<std::string> all = {"--parallel", "1", "--retries", "0", "-o", save.path()};
        all.insert(all.end(), lines.begin(), lines.end());
        return all;
    }

    std::vector<std::string> asked() const {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        return paths;
    }

    void emptySaveFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(save.path())) {
            std::filesystem::remove_all(entry.path());
        }
    }

    // The whole job, run once without a stop: what every continued run must leave.
    std::map<std::string, std::string> uninterruptedRun() {
        const CliResult r = runCliAt(arguments(), kStart);
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string job = onlyEntryOf(save.path());
        auto tree = treeOf(job);
        emptySaveFolder();
        server.clearRequests();
        return tree;
    }

    // The job in a child process, killed when it asks for `path`. The requests answered before.
    std::vector<std::string> runKilledAt(const std::string& path) {
        {
            const std::lock_guard<std::mutex> lock(handlerMutex);
            killAt = path;
        }
        killed = false;
        const std::vector<std::string> args = arguments();
        const pid_t pid = ::fork();
        if (pid == 0) {
            const CliResult r = runCliAt(args, kStart);
            ::_exit(r.status);
        }
        child = pid;
        lastChild = pid;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        child = 0;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at " << path;
        std::vector<std::string> answered = asked();
        if (!answered.empty()) answered.pop_back();  // the one it was killed at
        server.clearRequests();
        return answered;
    }

    TempFolder save;
    std::vector<std::string> lines;
    // What the handlers read, under handlerMutex: a killed child's request may still be answered
    // while the test goes on, and a child's requests give no order between the two threads.
    std::mutex handlerMutex;
    std::map<std::string, std::pair<std::string, std::string>> bodies;
    std::set<std::string> failing;
    std::string killAt;
    std::string stallAt;  // answered only once released
    std::atomic<bool> released{false};
    std::atomic<pid_t> child{0};
    pid_t lastChild = 0;
    std::atomic<bool> killed{false};
    // Last, so that it stops (its handlers done) before what they read goes.
    FixtureServer server;
};

struct KillPoint {
    const char* where;
    const char* request;  // the child is killed as it asks for this
    // Lines whose item page must not be asked for again.
    std::vector<std::string> finishedPages;
    // Line 2, whose item folder the clock names, began before the kill: the continued run's
    // clock then reads another second and the folder must be found again all the same. A line
    // begun after the stop is named by the clock of its own start, as in any run.
    bool clockNamedItemBegun = false;
    // A package write cut short leaves its part file beside the package.
    bool packageWriteCut = false;
};

TEST_F(ContinueJobTest, AJobKilledAnywhereEndsAsOneUninterruptedRun) {
    const std::vector<KillPoint> points = {
        {"before the first line ends", "/a.htm", {}},
        {"during an item page", "/b.htm", {"/a.htm"}, true},
        {"during description pictures", "/img/d2.jpg", {}},
        {"between two lines", "/c.htm", {"/a.htm", "/b.htm"}, true},
        {"during the combined package write", "/img/m4.jpg", {"/a.htm", "/b.htm"}, true, true},
    };
    const auto reference = uninterruptedRun();
    ASSERT_TRUE(reference.count(kPackage) == 1);

    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.where);
        emptySaveFolder();
        const std::vector<std::string> answered = runKilledAt(point.request);
        ASSERT_TRUE(killed);
        const std::string job = onlyEntryOf(save.path());
        ASSERT_FALSE(job.empty());
        if (point.packageWriteCut) {
            testing::writeNativeFile(job + "/.lansong-" + std::to_string(lastChild) + "-1.part",
                                     "half a package");
        }

        // Many transfers at once here: what is fetched ahead is only what is missing.
        const CliResult r =
            runCliAt({"--continue=" + job}, point.clockNamedItemBegun ? kLater : kStart);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("继续2014-03-05 08:07开始的任务"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("（3/3）全部下载完毕！\n"), std::string::npos) << r.out;
        EXPECT_EQ(differences(treeOf(job), reference), "");

        // Pictures fetched whole before the kill and pages of finished lines are not asked for.
        const std::vector<std::string> again = asked();
        for (const std::string& path : answered) {
            if (path.rfind("/img/", 0) != 0) continue;
            EXPECT_EQ(std::count(again.begin(), again.end(), path), 0) << path;
        }
        for (const std::string& page : point.finishedPages) {
            EXPECT_EQ(std::count(again.begin(), again.end(), page), 0) << page;
        }
        server.clearRequests();
    }
}

TEST_F(ContinueJobTest, FailedLinesAndPicturesAreFetchedOnceTheServerAnswers) {
    const auto reference = uninterruptedRun();
    failFor({"/b.htm", "/img/d2.jpg"});
    const CliResult first = runCliAt(arguments(), kStart);
    ASSERT_EQ(first.status, 1);
    const std::string job = onlyEntryOf(save.path());
    server.clearRequests();

    failFor({});
    const CliResult r = runCliAt({"--continue", job, "-q"}, kLater);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    // Line 1 reads its page again for the picture it lacks; line 3 is left be.
    std::vector<std::string> again = asked();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<std::string>{"/a.htm", "/b.htm", "/desc/a.js", "/desc/b.js",
                                               "/img/d2.jpg", "/img/d4.jpg", "/img/d5.jpg",
                                               "/img/m3.jpg"}));
    EXPECT_NE(r.out.find("failed downloads: 0  failed lines: 0"), std::string::npos) << r.out;

    // Now every line is done: nothing to do, nothing asked, nothing changed.
    server.clearRequests();
    const auto before = treeOf(job);
    const std::string record = testing::readNativeFile(job + "/" + kRecord);
    const CliResult done = runCliAt({"--continue=" + job}, kLater);
    EXPECT_EQ(done.status, 0);
    EXPECT_NE(done.out.find("has finished all its 3 lines"), std::string::npos) << done.out;
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(treeOf(job), before);
    EXPECT_EQ(testing::readNativeFile(job + "/" + kRecord), record);
}

// The last line of "new files: N" or "new files this run: N" in a run's output.
int newFilesIn(const std::string& out) {
    const std::size_t at = out.rfind("new files");
    if (at == std::string::npos) return -1;
    return std::stoi(out.substr(out.find(':', at) + 1));
}

// Each continue says what it fetched itself and what the job now holds: the job's files once
// all is done are those of one uninterrupted run, however many continues it took.
TEST_F(ContinueJobTest, AContinueTellsWhatItFetchedAndWhatTheJobNowHolds) {
    const CliResult whole = runCliAt(arguments(), kStart);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const int jobFiles = newFilesIn(whole.out);
    emptySaveFolder();

    failFor({"/b.htm", "/img/d2.jpg"});
    const CliResult first = runCliAt(arguments(), kStart);
    ASSERT_EQ(first.status, 1);
    const int firstFiles = newFilesIn(first.out);
    const std::string job = onlyEntryOf(save.path());

    // The picture comes; the page of line 2 still fails.
    failFor({"/b.htm"});
    const CliResult again = runCliAt({"--continue=" + job, "-q"}, kLater);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.out, "job folder: " + job +
                             "\nnew files this run: 1  failed downloads: 0  failed lines: 1\n"
                             "the job now: 2 of 3 lines done, " +
                             std::to_string(firstFiles + 1) + " files\n");

    failFor({});
    const EnvironmentOverride chinese("LC_ALL", "zh_CN.UTF-8");
    const CliResult last = runCliAt({"--continue=" + job, "-q"}, kLater);
    EXPECT_EQ(last.status, 0) << last.err;
    const int lastFiles = jobFiles - firstFiles - 1;
    EXPECT_EQ(last.out, "任务文件夹：" + job + "\n本次新增文件：" + std::to_string(lastFiles) +
                            "  下载失败：0  地址处理失败：0\n任务现有：已完成 3/3 个地址，共 " +
                            std::to_string(jobFiles) + " 个文件\n");
}

TEST_F(ContinueJobTest, TwoJobsInOneFolderKeepTheirOwnRecordsAndTheLatestContinues) {
    failFor({"/c.htm"});
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 1);
    lines = {lines[2], lines[1], lines[0]};  // same minute, same line count: the same folder
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 1);
    const std::string job = onlyEntryOf(save.path());
    failFor({});
    server.clearRequests();

    const CliResult r = runCliAt({"--continue=" + job}, kLater);

    EXPECT_EQ(r.status, 0) << r.err;
    // The second job failed its first line; the first job's failed third line is not run.
    std::vector<std::string> again = asked();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again,
              (std::vector<std::string>{"/c.htm", "/desc/c.js", "/img/d6.jpg", "/img/m4.jpg"}));
    const JobRecordContent record =
        parseJobRecord(bytesOfText(testing::readNativeFile(job + "/" + kRecord)));
    ASSERT_EQ(record.jobs.size(), 2u);
    EXPECT_NE(r.out.find(record.jobs[1].id), std::string::npos) << r.out;
    EXPECT_FALSE(record.jobs[0].allDone());
    EXPECT_TRUE(record.jobs[1].allDone());
}

TEST_F(ContinueJobTest, ATornLastEntryIsDroppedAndTheRestContinues) {
    const auto reference = uninterruptedRun();
    runKilledAt("/c.htm");
    const std::string job = onlyEntryOf(save.path());
    const std::string path = job + "/" + kRecord;
    const std::string whole = testing::readNativeFile(path);
    // Half of a last entry, as a power cut may leave it.
    const std::string lastEntry = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
    testing::writeNativeFile(path, whole + lastEntry.substr(0, lastEntry.size() / 2));
    EXPECT_TRUE(parseJobRecord(bytesOfText(testing::readNativeFile(path))).tornTail);

    const CliResult r = runCliAt({"--continue=" + job}, kLater);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
}

// One job is run by one process at a time: a continue of a job that another process runs says
// so, exits with 2 and changes nothing; the run it met ends as one run without a stop would.
TEST_F(ContinueJobTest, ASecondContinueOfARunningJobIsRefusedAndChangesNothing) {
    const auto reference = uninterruptedRun();
    failFor({"/b.htm", "/c.htm"});
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 1);
    const std::string job = onlyEntryOf(save.path());
    failFor({});
    {
        const std::lock_guard<std::mutex> lock(handlerMutex);
        stallAt = "/c.htm";
    }
    server.clearRequests();
    const pid_t first = ::fork();
    // One transfer at a time: while it waits for the page, it changes nothing.
    if (first == 0)
        ::_exit(runCliAt({"--continue=" + job, "-q", "--parallel", "1"}, kLater).status);
    // The first continue is in the middle of the job once it asks for the last page.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.requestCount("/c.htm") == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server.requestCount("/c.htm"), 1);
    const auto before = treeOf(job);
    const std::string record = testing::readNativeFile(job + "/" + kRecord);
    const std::size_t asked = server.requests().size();

    const CliResult second = runCliAt({"--continue=" + job}, kLater);

    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("the job of " + job + " runs in another program"), std::string::npos)
        << second.err;
    EXPECT_EQ(treeOf(job), before);
    EXPECT_EQ(testing::readNativeFile(job + "/" + kRecord), record);
    EXPECT_EQ(server.requests().size(), asked);

    released = true;
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(differences(treeOf(job), reference), "");
}

// Each entry stands on its own checksum: one damaged in the middle (a flipped byte) is left out
// with a warning, and the line it named runs again.
TEST_F(ContinueJobTest, ADamagedEntryInTheMiddleIsLeftOutAndItsLineRunsAgain) {
    const auto reference = uninterruptedRun();
    failFor({"/c.htm"});
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 1);
    failFor({});
    const std::string job = onlyEntryOf(save.path());
    const std::string path = job + "/" + kRecord;
    std::string record = testing::readNativeFile(path);
    // Line 1's end: its page is asked for again.
    const std::size_t done = record.find("\tdone\t1\t");
    ASSERT_NE(done, std::string::npos);
    record[done + 2] ^= 0x01;
    testing::writeNativeFile(path, record);
    server.clearRequests();

    const CliResult r = runCliAt({"--continue=" + job}, kLater);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 damaged entries of the record in " + job + " were left out"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    const std::vector<std::string> again = asked();
    EXPECT_EQ(std::count(again.begin(), again.end(), "/a.htm"), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), "/b.htm"), 0);
}

// The paths below `root` that are symlinks: none of them is a file of the job.
std::vector<std::string> linksBelow(const std::string& root) {
    std::vector<std::string> links;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_symlink()) links.push_back(entry.path().string());
    }
    return links;
}

// What a power cut may leave of a file that its line's entry calls written, done by hand.
struct Damage {
    const char* what;
    const char* file;     // below the job folder
    const char* picture;  // the address's own picture, which must be fetched again
};

// A power cut after the record said lines were done, their pictures never reached the disk:
// emptied, cut short, or (by a hand) replaced with a link to a file of the same bytes. The
// continue finds each such file changed, runs its line again and fetches that file again, and
// ends with what one uninterrupted run leaves; the files that are whole are not fetched.
TEST_F(ContinueJobTest, AfterAPowerCutAContinueFetchesWhatIsNotAsWrittenAgain) {
    const auto reference = uninterruptedRun();
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 0);
    const std::string job = onlyEntryOf(save.path());
    const std::vector<Damage> damages = {
        {"emptied", "1_岚松集萃_一号/主图及属性图/1.jpg", "/img/m1.jpg"},
        {"cut short", "2014358730_岚松集萃_二号/宝贝描述/A0.jpg", "/img/d4.jpg"},
        {"replaced with a link", "3_岚松集萃_三号/主图及属性图/1.jpg", "/img/m4.jpg"},
    };
    const TempFolder elsewhere;
    for (const Damage& damage : damages) {
        const std::string path = job + "/" + damage.file;
        const std::string bytes = testing::readNativeFile(path);
        ASSERT_FALSE(bytes.empty()) << damage.file;
        if (std::string(damage.what) == "emptied") {
            testing::writeNativeFile(path, "");
        } else if (std::string(damage.what) == "cut short") {
            testing::writeNativeFile(path, bytes.substr(0, bytes.size() / 2));
        } else {
            testing::writeNativeFile(elsewhere.native("same.jpg"), bytes);
            std::filesystem::remove(path);
            std::filesystem::create_symlink(elsewhere.native("same.jpg"), path);
        }
    }
    server.clearRequests();

    const CliResult r = runCliAt({"--continue=" + job}, kLater);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    EXPECT_EQ(linksBelow(job), std::vector<std::string>{});
    const std::vector<std::string> again = asked();
    for (const Damage& damage : damages) {
        EXPECT_EQ(std::count(again.begin(), again.end(), damage.picture), 1) << damage.what;
    }
    for (const char* whole : {"/img/m2.jpg", "/img/m3.jpg", "/img/d1.jpg", "/img/d5.jpg"}) {
        EXPECT_EQ(std::count(again.begin(), again.end(), whole), 0) << whole;
    }

    // Whole again: nothing left to do.
    server.clearRequests();
    const CliResult done = runCliAt({"--continue=" + job}, kLater);
    EXPECT_EQ(done.status, 0);
    EXPECT_NE(done.out.find("has finished all its 3 lines"), std::string::npos) << done.out;
    EXPECT_TRUE(asked().empty());
}

// Direct lines end in runs gathered for a moment: a kill loses the run, and the continue finds
// the pictures whole on disk and fetches none of them again; a picture cut short after its run
// was written is fetched again, and only it.
TEST_F(ContinueJobTest, DirectLinesFetchAgainOnlyWhatIsNotAsWritten) {
    lines = {server.url("/img/m1.jpg"), server.url("/img/m2.jpg"), server.url("/img/m3.jpg"),
             server.url("/img/m4.jpg")};
    const auto reference = uninterruptedRun();
    const std::vector<std::string> answered = runKilledAt("/img/m3.jpg");
    const std::string job = onlyEntryOf(save.path());

    const CliResult r = runCliAt({"--continue=" + job}, kStart);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    std::vector<std::string> again = asked();
    for (const std::string& path : answered) {
        EXPECT_EQ(std::count(again.begin(), again.end(), path), 0) << path;
    }

    testing::writeNativeFile(job + "/m2.jpg", "pic");
    server.clearRequests();
    const CliResult mended = runCliAt({"--continue=" + job}, kStart);
    EXPECT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    EXPECT_EQ(asked(), std::vector<std::string>{"/img/m2.jpg"});
}

// A link planted where the line stopped short of a picture is not taken for that picture.
TEST_F(ContinueJobTest, ALinkPlantedAtAMissingPictureIsNotTakenForIt) {
    const auto reference = uninterruptedRun();
    runKilledAt("/img/d2.jpg");
    const std::string job = onlyEntryOf(save.path());
    const TempFolder elsewhere;
    testing::writeNativeFile(elsewhere.native("planted"), "planted");
    const std::string missing = job + "/1_岚松集萃_一号/宝贝描述/A2.jpg";
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(missing)));
    std::filesystem::create_symlink(elsewhere.native("planted"), missing);

    const CliResult r = runCliAt({"--continue=" + job}, kStart);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(differences(treeOf(job), reference), "");
    EXPECT_EQ(linksBelow(job), std::vector<std::string>{});
    EXPECT_EQ(testing::readNativeFile(elsewhere.native("planted")), "planted");
}

struct Refusal {
    const char* what;
    std::vector<std::string> extra;  // beside --continue
    std::string record;              // the record planted; "-" for none
    const char* message;
};

TEST_F(ContinueJobTest, RefusalsExitTwoAndChangeNothing) {
    failFor({"/c.htm"});
    ASSERT_EQ(runCliAt(arguments(), kStart).status, 1);
    const std::string job = onlyEntryOf(save.path());
    const std::string good = testing::readNativeFile(job + "/" + kRecord);
    const std::string firstEntry = good.substr(0, good.find('\n') + 1);
    std::string newer = good;
    // A valid entry of a format after this version's, after the first one.
    {
        const std::string payload = std::to_string(kJobRecordVersion + 1) + "\tfeed\tend";
        newer = firstEntry + md5Text(bytesOfText(payload)).substr(0, 8) + " " + payload + "\n";
    }
    const std::vector<Refusal> refusals = {
        {"a line", {"http://127.0.0.1/x.jpg"}, good, "takes no lines"},
        {"a list", {"-i", "list.txt"}, good, "takes no -i"},
        {"a save folder", {"-o", "/tmp"}, good, "takes no -o"},
        {"an option flag", {"--no-main"}, good, "takes no option flags"},
        {"no record", {}, "-", "holds no job record"},
        {"a foreign file", {}, "name,price\r\nshirt,12\r\n", "damaged job record"},
        {"a damaged entry before the last", {}, "0000 x\n" + good, "damaged job record"},
        {"a newer format", {}, newer, "newer version"},
    };
    server.clearRequests();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        if (refusal.record == "-") {
            std::filesystem::remove(job + "/" + kRecord);
        } else {
            testing::writeNativeFile(job + "/" + kRecord, refusal.record);
        }
        const auto before = treeOf(job);
        const std::string recordBefore =
            refusal.record == "-" ? "" : testing::readNativeFile(job + "/" + kRecord);

        std::vector<std::string> args = {"--continue=" + job};
        args.insert(args.end(), refusal.extra.begin(), refusal.extra.end());
        const CliResult r = runCliAt(args, kLater);

        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(refusal.message), std::string::npos) << r.err;
        if (refusal.extra.empty()) {
            EXPECT_NE(r.err.find(job), std::string::npos) << r.err;
        }
        EXPECT_EQ(treeOf(job), before);
        if (refusal.record != "-") {
            EXPECT_EQ(testing::readNativeFile(job + "/" + kRecord), recordBefore);
        }
        EXPECT_TRUE(asked().empty());
    }
}

}  // namespace
}  // namespace lansong
