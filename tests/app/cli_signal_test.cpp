// lansong-cli as a process: Ctrl-C or SIGTERM in the middle of a job ends it with the combined
// data package on disk holding every item done so far, no temporary file left behind and the
// summary line printed; a killed run's temporary files go when a later job uses its folder.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/fixture_server.h"
#include "support/kill_points.h"
#include "support/temp_folder.h"

#ifndef LANSONG_CLI_PATH
#error "LANSONG_CLI_PATH names the lansong-cli program"
#endif

namespace lansong {
namespace {

using testing::FixtureServer;
using testing::TempFolder;

std::string gbk(const std::string& utf8) {
    return textOfUtf8(utf8);
}

std::string itemPage(const std::string& title) {
    return gbk("<html><head><title>" + title + "-淘宝网</title></head><body></body></html>");
}

// Counts the records of a combined package file: its lines past the three header lines.
int recordsIn(const std::string& file) {
    int lines = 0;
    for (std::size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    return lines - 3;
}

TEST(CliSignal, EndsTheJobWithTheCombinedPackageWritten) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        FixtureServer server;
        TempFolder folder;
        server.serve("/item1.htm", itemPage("一"));
        server.serve("/item2.htm", itemPage("二"));
        std::atomic<bool> asked{false};
        std::atomic<bool> release{false};
        // The third item never answers until the test is over.
        server.handle("/item3.htm", [&](const httplib::Request&, httplib::Response& response) {
            asked = true;
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            response.status = 500;
        });

        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            const std::string save = folder.path();
            const std::string a = server.url("/item1.htm?id=1");
            const std::string b = server.url("/item2.htm?id=2");
            const std::string c = server.url("/item3.htm?id=3");
            // One at a time: the third page is asked for only once its line has begun.
            ::execl(LANSONG_CLI_PATH, "lansong-cli", "-q", "--parallel", "1", "--no-main",
                    "--no-other", "-o", save.c_str(), a.c_str(), b.c_str(), c.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto start = std::chrono::steady_clock::now();
        while (!asked && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(asked) << "the job never reached its third line";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        release = true;

        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        const std::vector<std::string> jobs = testing::listNativeFolder(folder.path());
        ASSERT_EQ(jobs.size(), 1u);
        const std::string package =
            testing::readNativeFile(folder.native(jobs[0] + "/岚松集萃CSV复合数据包.csv"));
        EXPECT_EQ(recordsIn(package), 2);
    }
}

// The temporary files of ours below `folder`, at any depth.
std::vector<std::string> temporaryFilesBelow(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".lansong-", 0) == 0 && !testing::isJobRecord(entry.path())) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// A picture that sends its first 64 KB of 1 MB (and then sets `begun`), then nothing until the
// test releases it (and then breaks off).
void serveStalledPicture(FixtureServer& server, const std::string& path, std::atomic<bool>& release,
                         std::atomic<bool>& begun) {
    server.handle(path, [&release, &begun](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            1 << 20, "image/jpeg",
            [&release, &begun](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0) {
                    const std::string chunk(64 << 10, 'x');
                    const bool written = sink.write(chunk.data(), chunk.size());
                    begun = true;
                    return written;
                }
                while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return false;
            });
    });
}

// lansong-cli in English with these arguments, its standard output (and with `withErrors` its
// standard error too) into `out` (a pipe's reading end, for the caller to read and close).
pid_t startCli(const std::vector<std::string>& arguments, int& out, bool withErrors = false) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        if (withErrors) ::dup2(ends[1], STDERR_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        ::setenv("LC_ALL", "C", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("lansong-cli"));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(LANSONG_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    out = ends[0];
    return child;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return text;
}

// Waits until `flag` is set; false after 20 s. A part file under way may have no name to be seen
// by: the server tells when its picture is under way.
bool comesTrue(const std::atomic<bool>& flag) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        if (flag) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The line after "to finish the job, run: " in `printed`; empty when there is none.
std::string continueCommandIn(const std::string& printed) {
    const std::string mark = "lansong-cli: to finish the job, run: ";
    const std::size_t at = printed.find(mark);
    if (at == std::string::npos) return {};
    const std::size_t start = at + mark.size();
    return printed.substr(start, printed.find('\n', start) - start);
}

// Stopped, the job tells what it has and the exact command that finishes it, quoted for the
// shell (the save folder's name holds a space and a quote) with the cookies it used; run by
// the shell, that command finishes the job.
TEST(CliSignal, RemovesTheFilesUnderWayAndPrintsTheSummaryAndTheCommandThatFinishesIt) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        FixtureServer server;
        TempFolder folder;
        std::atomic<bool> release{false};
        std::atomic<bool> begun{false};
        server.serve("/item1.htm", itemPage("一"));
        serveStalledPicture(server, "/stalled.jpg", release, begun);
        const std::string save = folder.native("it's 保存");
        ASSERT_TRUE(std::filesystem::create_directory(save));
        const std::string cookies = folder.native("cookies.txt");
        testing::writeNativeFile(cookies, "127.0.0.1\tFALSE\t/\tFALSE\t0\tlogin\tyes\n");

        int out = -1;
        const pid_t child =
            startCli({"-q", "--no-main", "--no-other", "--cookies", cookies, "-o", save,
                      server.url("/item1.htm?id=1"), server.url("/stalled.jpg")},
                     out, true);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(comesTrue(begun)) << "the picture never started";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string printed = readAll(out);

        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(temporaryFilesBelow(save), std::vector<std::string>());
        const std::vector<std::string> jobs = testing::listNativeFolder(save);
        ASSERT_EQ(jobs.size(), 1u);
        const std::string job = save + "/" + jobs[0];
        EXPECT_NE(printed.find("lansong-cli: stopped by signal " + std::to_string(signal) +
                               "\njob folder: " + job +
                               "\nnew files: 0  failed downloads: 0  failed lines: 0\n"),
                  std::string::npos)
            << printed;
        const std::string command = continueCommandIn(printed);
        EXPECT_EQ(command, "lansong-cli --continue='" + folder.native("it'\\''s 保存/") + jobs[0] +
                               "' --cookies=" + cookies);

        // The shell reads it back: the job ends, the picture asked for with the cookie.
        release = true;
        server.serve("/stalled.jpg", "PICTURE", "image/jpeg");
        server.clearRequests();
        const std::string run = "LC_ALL=C " + std::string(LANSONG_CLI_PATH) +
                                command.substr(std::string("lansong-cli").size()) + " -q";
        EXPECT_EQ(std::system(run.c_str()), 0) << run;
        EXPECT_EQ(testing::readNativeFile(job + "/stalled.jpg"), "PICTURE");
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests().back().header("Cookie"), "login=yes");
    }
}

// The job folder's name holds the minute: a later job with as many lines gets the same one. The
// killed run's picture was under way in the item's section folder, two levels below it: with no
// name it is gone with the run; named (a file system without files with no name), it is there
// until the later job. Where it was not named, what it would have left is put there.
TEST(CliSignal, AKilledRunsTemporaryFilesGoWhenItsFolderIsUsedAgain) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    if (local.tm_sec > 50) std::this_thread::sleep_for(std::chrono::seconds(61 - local.tm_sec));
    FixtureServer server;
    TempFolder folder;
    std::atomic<bool> release{false};
    std::atomic<bool> begun{false};
    serveStalledPicture(server, "/stalled.jpg", release, begun);
    server.serve("/item.htm",
                 gbk("<title>一</title><img src=\"" + server.url("/stalled.jpg") + "\">"));
    server.serve("/other.htm", itemPage("二"));
    // The later job's line is another item: nothing makes it look into the killed run's item.
    // One at a time: nothing is fetched ahead into the job folder itself.
    const std::vector<std::string> arguments = {
        "-q",        "--parallel",  "1",
        "--retries", "0",           "--no-other",
        "-o",        folder.path(), server.url("/item.htm?id=1")};
    const std::vector<std::string> later = {"-q", "--no-other", "-o", folder.path(),
                                            server.url("/other.htm?id=2")};

    int out = -1;
    const pid_t killed = startCli(arguments, out);
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(comesTrue(begun)) << "the picture never started";
    ::kill(killed, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    readAll(out);
    const std::vector<std::string> left = temporaryFilesBelow(folder.path());
    ASSERT_LE(left.size(), 1u);
    if (!left.empty()) {
        EXPECT_NE(left[0].find("/主图及属性图/"), std::string::npos) << left[0];
    } else {
        std::string section;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            if (entry.path().filename() == "主图及属性图") section = entry.path().string();
        }
        ASSERT_FALSE(section.empty());
        testing::writeNativeFile(
            section + "/.lansong-" + std::to_string(killed) + "-0badf00d-1.part", "x");
    }

    release = true;
    const pid_t next = startCli(later, out);
    ASSERT_GT(next, 0);
    readAll(out);
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    ASSERT_EQ(testing::listNativeFolder(folder.path()).size(), 1u) << "a minute turned";
    EXPECT_EQ(temporaryFilesBelow(folder.path()), std::vector<std::string>());
}

// Every run of the job is process 1 of a PID namespace of its own, as in a container: each
// killed run had the number the next one gets. The kill-point table ends each row as one run
// without a stop, with nothing of the killed runs left over.
TEST(CliSignal, KilledAnywhereAsProcessOneOfItsOwnNamespaceTheJobEndsAsOneRun) {
    if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no PID namespace can be made here";
    }
    testing::expectEachKillPointToEndAsOneRun(
        {"unshare", "--pid", "--fork", "--mount-proc", "--kill-child", LANSONG_CLI_PATH}, true);
}

}  // namespace
}  // namespace lansong
