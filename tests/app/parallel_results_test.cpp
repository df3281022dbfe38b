// Fetching ahead changes when transfers happen, never what a job leaves: the same job with one
// transfer at a time and with many (item pages fetched ahead across lines), against a server whose
// answers take random times so that transfers end out of order, gives the same files, the same
// output and the same counts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/cli_runner.h"
#include "foundation/edge_encoding.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::FixtureServer;
using testing::TempFolder;

// Every file below `root`, by relative path, with its bytes.
std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (testing::isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_regular_file() ? testing::readNativeFile(entry.path()) : "<dir>";
    }
    return tree;
}

class ParallelResultsTest : public ::testing::Test {
protected:
    ParallelResultsTest() {
        const std::string base = server.url("");
        const std::string page =
            "<html><head><title>" + std::string("新款连衣裙") + "-淘宝网</title>\n" +
            "<link rel=\"stylesheet\" href=\"" + base + "/css/a.css\" />\n" +
            "</head><body><ul class=\"tb-thumb\"><li class=\"tb-selected\">" + "<img src=\"" +
            base + "/img/m1.jpg_60x60q90.jpg\" />" + "<img src=\"" + base +
            "/img/m2.jpg_60x60q90.jpg\" />" + "<img src=\"" + base +
            "/img/m1.jpg_60x60q90.jpg\" />" + "<img src=\"" + base +
            "/img/gone.jpg_60x60q90.jpg\" /></ul>\n" + "<script>var g_config = {\"descUrl\":\"" +
            base + "/desc/1.js\"};</script>\n" + "</body></html>";
        std::string description = "var desc='<p>";
        for (int i = 1; i <= 12; ++i) {
            description += "<img src=\"" + base + "/img/d" + std::to_string(i % 10) + ".jpg\" />";
        }
        description += "<img src=\"" + base + "/img/m2.jpg\" /></p>';";
        serveSlowly("/item.htm", textOfUtf8(page), "text/html; charset=gbk");
        // A second item: its description and one style sheet are missing, the other sheet is
        // the first item's (fetched again: an item keeps only its own).
        const std::string second = "<html><head><title>second</title>\n<link href=\"" + base +
                                   "/css/a.css\" /><link href=\"" + base +
                                   "/css/missing.css\" /></head><body><img src=\"" + base +
                                   "/img/m2.jpg_60x60q90.jpg\" /><script>var g_config = "
                                   "{\"descUrl\":\"" +
                                   base + "/desc/missing.js\"};</script></body></html>";
        serveSlowly("/second.htm", second, "text/html");
        // A login page: neither a title nor a picture, so nothing it names is fetched.
        serveSlowly("/login.htm",
                    "<html><body><a href=\"" + base + "/css/a.css\">in</a><script>{\"descUrl\":\"" +
                        base + "/desc/1.js\"}</script></body></html>",
                    "text/html");
        serveSlowly("/desc/1.js", textOfUtf8(description), "text/html; charset=gbk");
        serveSlowly("/css/a.css",
                    ".a{background:url(" + base + "/img/c1.png)} .b{background:url(" + base +
                        "/img/c2.png)} .c{background:url(" + base + "/img/m1.jpg)}",
                    "text/css");
        serveSlowly("/other/c1.png", "another c1", "image/png");
        for (const char* name :
             {"m1.jpg", "m2.jpg", "c1.png", "c2.png", "p1.jpg", "p2.jpg", "p3.jpg", "i1.jpg",
              "i2.jpg", "d0.jpg", "d1.jpg", "d2.jpg", "d3.jpg", "d4.jpg", "d5.jpg", "d6.jpg",
              "d7.jpg", "d8.jpg", "d9.jpg"}) {
            serveSlowly(std::string("/img/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }

    void serveSlowly(const std::string& path, const std::string& body, const std::string& type) {
        server.handle(path, [this, body, type](const httplib::Request&, httplib::Response& r) {
            int wait = 0;
            {
                const std::lock_guard<std::mutex> lock(randomMutex);
                wait = std::uniform_int_distribution<int>(0, 30)(random);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            r.set_content(body, type);
        });
    }

    // A data package export in UCS-2 naming two pictures.
    std::string importFile() const {
        const std::string text = "\"<img src=\"\"" + server.url("/img/i1.jpg") + "\"\">\",\"x|" +
                                 server.url("/img/i2.jpg") + ";\"\r\n";
        std::string bytes = "\xFF\xFE";
        for (const char c : text) {
            bytes += c;
            bytes += '\0';
        }
        const std::string path = inputs.native("shop.csv");
        testing::writeNativeFile(path, bytes);
        return path;
    }

    struct Run {
        int status = -1;
        std::string out;
        std::string err;
        std::map<std::string, std::string> tree;
    };

    // Each run starts in the same, emptied, save folder, so that paths in the output and in the
    // offline description are the same.
    Run run(const std::string& parallel, const std::vector<std::string>& options = {}) {
        for (const auto& entry : std::filesystem::directory_iterator(save.path())) {
            std::filesystem::remove_all(entry.path());
        }
        // A picture already there is left alone, whatever the number of transfers.
        const std::string job = save.native("20143587共淘图15个地址");
        std::filesystem::create_directories(job);
        testing::writeNativeFile(job + "/p3.jpg", "already here");
        std::vector<std::string> arguments = {"--parallel", parallel};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // Direct lines after item lines name pictures the items save too (into the job folder
        // itself without sorted saving), under the same address and under another.
        for (const std::string& line :
             {std::string("-o"), save.path(), server.url("/img/p1.jpg"), server.url("/img/p2.jpg"),
              server.url("/img/p1.jpg"), server.url("/img/p3.jpg"), server.url("/img/gone.jpg"),
              server.url("/item.htm?id=1"), server.url("/img/m1.jpg"), importFile(),
              server.url("/img/p2.jpg"), server.url("/item.htm?id=1"),
              server.url("/second.htm?id=2"), server.url("/other/c1.png"),
              server.url("/login.htm?id=3"), server.url("/gone.htm?id=4"),
              server.url("/second.htm?id=2")}) {
            arguments.push_back(line);
        }
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Run result;
        result.status = cli::runCli(arguments, {in, out, err}, clock);
        result.out = out.str();
        result.err = err.str();
        result.tree = treeOf(save.path());
        return result;
    }

    // The same job with one transfer at a time and with many: the same files, output, counts and
    // requests.
    void sameJobAtAnyParallel(const std::vector<std::string>& options);

    FixtureServer server;
    TempFolder save;
    TempFolder inputs;
    std::mutex randomMutex;
    std::mt19937 random{20141216};
    testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
};

std::vector<std::string> pathsOf(const std::vector<testing::RecordedRequest>& requests) {
    std::vector<std::string> paths;
    for (const auto& r : requests) paths.push_back(r.target);
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST_F(ParallelResultsTest, OneAtATimeAndManyAtOnceLeaveTheSameJob) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--no-sorted"}}) {
        SCOPED_TRACE(options.empty() ? "sorted" : options[0]);
        sameJobAtAnyParallel(options);
    }
}

void ParallelResultsTest::sameJobAtAnyParallel(const std::vector<std::string>& options) {
    server.clearRequests();
    const Run one = run("1", options);
    const std::vector<std::string> serialPaths = pathsOf(server.requests());
    server.clearRequests();
    for (const char* parallel : {"8", "16", "8"}) {
        SCOPED_TRACE(parallel);
        const Run eight = run(parallel, options);
        EXPECT_EQ(eight.status, one.status);
        EXPECT_EQ(eight.out, one.out);
        EXPECT_EQ(eight.err, one.err);
        for (const auto& [path, bytes] : one.tree) {
            const auto found = eight.tree.find(path);
            EXPECT_TRUE(found != eight.tree.end() && found->second == bytes) << path;
        }
        EXPECT_EQ(eight.tree.size(), one.tree.size());
        // Nothing is fetched that the one-at-a-time run did not fetch.
        EXPECT_EQ(pathsOf(server.requests()), serialPaths);
        server.clearRequests();
    }
    EXPECT_EQ(one.status, 1);  // gone.jpg
    EXPECT_GT(one.tree.size(), 20u);
}

}  // namespace
}  // namespace lansong
