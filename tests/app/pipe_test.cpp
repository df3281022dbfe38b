// The pipe stays full: while an item line runs, the pictures of all its sections, the direct
// picture lines after it and the next item's pictures are asked for, not each in its turn. The
// server holds answers of the item in hand until what comes after it has been asked for (with a
// time-out): a run that fetched those only in their turn would make the holds time out. And
// fetching ahead asks for nothing a one-at-a-time run does not ask for, and leaves the same job.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::FixtureServer;
using testing::TempFolder;

// Which paths were asked for, and holds that wait until some have been.
class Asked {
public:
    void add(const std::string& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        asked_.insert(path);
        changed_.notify_all();
    }

    // True when every one of `paths` was asked for within the time-out.
    bool waitFor(const std::vector<std::string>& paths) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::all_of(paths.begin(), paths.end(),
                               [&](const std::string& p) { return asked_.count(p) > 0; });
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::string> asked_;
};

std::map<std::string, std::string> treeOf(const std::string& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (testing::isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_regular_file() ? testing::readNativeFile(entry.path()) : "<dir>";
    }
    return tree;
}

class PipeTest : public ::testing::Test {
protected:
    PipeTest() {
        serveItem("1", {"m1", "m2"}, {"d1", "d2"}, {"c1"});
        serveItem("2", {"n1", "n2"}, {"e1"}, {"f1"});
        servePicture("/img/direct.jpg");
        servePicture("/img/later.jpg");
        lines = {server.url("/item1.htm?id=1"), server.url("/img/direct.jpg"),
                 server.url("/item2.htm?id=2"), server.url("/img/later.jpg")};
    }

    void serveItem(const std::string& n, const std::vector<std::string>& mains,
                   const std::vector<std::string>& details, const std::vector<std::string>& sheet) {
        const std::string base = server.url("");
        std::string page = "<html><head><title>item " + n + "</title><link href=\"" + base +
                           "/css/" + n + ".css\" /></head><body>";
        for (const std::string& m : mains) {
            page += "<img src=\"" + base + "/img/" + m + ".jpg_60x60q90.jpg\" />";
        }
        page += "<script>var g_config = {\"descUrl\":\"" + base + "/desc/" + n +
                ".js\"};</script></body></html>";
        std::string description = "var desc='<p>";
        for (const std::string& d : details) {
            description += "<img src=\"" + base + "/img/" + d + ".jpg\" />";
        }
        description += "</p>';";
        std::string css;
        for (const std::string& c : sheet)
            css += ".x{background:url(" + base + "/img/" + c + ".png)}";
        serveText("/item" + n + ".htm", page);
        serveText("/desc/" + n + ".js", description);
        serveText("/css/" + n + ".css", css);
        for (const std::string& m : mains) servePicture("/img/" + m + ".jpg");
        for (const std::string& d : details) servePicture("/img/" + d + ".jpg");
        for (const std::string& c : sheet) servePicture("/img/" + c + ".png");
    }

    void serveText(const std::string& path, const std::string& body) {
        server.handle(path, [this, path, body](const httplib::Request&, httplib::Response& r) {
            asked.add(path);
            r.set_content(body, "text/html");
        });
    }

    void servePicture(const std::string& path) {
        server.handle(path, [this, path](const httplib::Request&, httplib::Response& r) {
            asked.add(path);
            const auto hold = holds.find(path);
            if (holding && hold != holds.end() && !asked.waitFor(hold->second)) {
                const std::lock_guard<std::mutex> lock(timedOutMutex);
                timedOut.push_back(path);
            }
            r.set_content("picture " + path, "image/jpeg");
        });
    }

    struct Run {
        int status = -1;
        std::string out;
        std::map<std::string, std::string> tree;
        std::vector<std::string> requests;
    };

    Run run(const std::string& parallel) {
        for (const auto& entry : std::filesystem::directory_iterator(save.path())) {
            std::filesystem::remove_all(entry.path());
        }
        server.clearRequests();
        std::vector<std::string> arguments = {"--parallel", parallel, "-o", save.path()};
        arguments.insert(arguments.end(), lines.begin(), lines.end());
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        Run result;
        result.status = cli::runCli(arguments, {in, out, err}, clock);
        result.out = out.str() + err.str();
        result.tree = treeOf(save.path());
        for (const auto& request : server.requests()) result.requests.push_back(request.target);
        std::sort(result.requests.begin(), result.requests.end());
        return result;
    }

    FixtureServer server;
    TempFolder save;
    testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    Asked asked;
    std::vector<std::string> lines;
    // A picture's answer waits until these have been asked for.
    std::map<std::string, std::vector<std::string>> holds;
    bool holding = false;
    std::mutex timedOutMutex;
    std::vector<std::string> timedOut;
};

TEST_F(PipeTest, WhatComesAfterTheSectionAndTheLineInHandIsAskedForBeforeItsTurn) {
    const Run one = run("1");
    ASSERT_EQ(one.status, 0) << one.out;

    // The first main picture's answer waits for the item's description and style-sheet
    // pictures; the item's last picture waits for the direct line after it, and for the next
    // item's pictures and the direct line after that one.
    holds["/img/m1.jpg"] = {"/img/d1.jpg", "/img/d2.jpg", "/img/c1.png"};
    // (The next item's style-sheet pictures come after its data package, whose folder the items
    // share: they wait for their line.)
    holds["/img/c1.png"] = {"/img/direct.jpg", "/img/n1.jpg", "/img/e1.jpg", "/img/later.jpg"};
    holding = true;
    const Run many = run("16");
    EXPECT_TRUE(timedOut.empty()) << "asked for only in its turn, before the answer of "
                                  << (timedOut.empty() ? "" : timedOut.front());
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.tree, one.tree);
    EXPECT_EQ(many.requests, one.requests) << "asked for what one at a time does not ask for";
}

}  // namespace
}  // namespace lansong
