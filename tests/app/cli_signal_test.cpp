// lansong-cli as a process: Ctrl-C or SIGTERM in the middle of a job ends it with the combined
// data package on disk holding every item done so far.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/fixture_server.h"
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

}  // namespace
}  // namespace lansong
