// Hostile inputs through lansong-cli, one row each: what the user or a site gives, the exit
// status, what standard error says, and the tree the job leaves (every path below the job
// folder, the record aside). The offline description's own rows are opened in real browsers by
// offline_description_browser_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "foundation/edge_encoding.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/hostile_description.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong::cli {
namespace {

using testing::FixtureServer;
using testing::TempFolder;

constexpr char kJob[] = "2014358";  // the start of every job folder's name here

struct Row {
    const char* what;
    // Serves what the row needs and gives the arguments (beside -o).
    std::function<std::vector<std::string>(FixtureServer&, TempFolder&)> given;
    int status;
    std::vector<std::string> errHas;  // each a part of standard error
    std::size_t errAtMost;            // bytes
    std::set<std::string> tree;       // below the job folder, "/" after a folder
    // Files of the tree and what each must not hold (lower case).
    std::map<std::string, std::vector<std::string>> fileLacks = {};
};

std::set<std::string> treeBelow(const std::string& root) {
    std::set<std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        if (name == ".lansong-job") continue;
        tree.insert(entry.is_directory() ? name + "/" : name);
    }
    return tree;
}

std::string gbk(const std::string& utf8) {
    return textOfUtf8(utf8);
}

// An item page of the old shape with one main picture.
void serveItem(FixtureServer& server, const std::string& path, const std::string& title) {
    server.serve("/m.jpg", "picture", "image/jpeg");
    server.serve(path, gbk("<html><head><title>" + title + "</title></head><body><img src=\"" +
                           server.url("/m.jpg") + "_60x60.jpg\"></body></html>"));
}

std::string ucs2le(const std::u16string& text) {
    std::string out = "\xff\xfe";
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

TEST(HostileInputsTest, EachRowGivesItsStatusMessageAndTree) {
    const std::vector<Row> rows = {
        {"a title with ESC, BEL, CR and LF",
         [](FixtureServer& s, TempFolder&) {
             serveItem(s, "/item.htm", "a\x1b[2Jb\x07\r\nc");
             return std::vector<std::string>{"--no-detail", "--no-other", s.url("/item.htm?id=7")};
         },
         0,
         {},
         0,
         {"7_岚松集萃_a [2Jb   c/", "7_岚松集萃_a [2Jb   c/主图及属性图/",
          "7_岚松集萃_a [2Jb   c/主图及属性图/1.jpg"}},
        {"a list file whose lines end in CR alone",
         [](FixtureServer& s, TempFolder& t) {
             for (const char* p : {"/1.jpg", "/2.jpg", "/3.jpg"}) s.serve(p, "x", "image/jpeg");
             testing::writeNativeFile(
                 t.native("list.txt"),
                 s.url("/1.jpg") + "\r" + s.url("/2.jpg") + "\r" + s.url("/3.jpg") + "\r");
             return std::vector<std::string>{"-i", t.native("list.txt")};
         },
         0,
         {},
         0,
         {"1.jpg", "2.jpg", "3.jpg"}},
        {"a line of ten megabytes fails as too long and is echoed cut short",
         [](FixtureServer& s, TempFolder&) {
             return std::vector<std::string>{s.url("/" + std::string(10 << 20, 'a') + ".jpg")};
         },
         1,
         {"line 1: failed: http://",
          std::string(150, 'a') + "…: the line is longer than 64 KB: no address or file name is"},
         400,
         {}},
        {"a zero character in a package's description",
         [](FixtureServer& s, TempFolder& t) {
             s.serve("/d/a.jpg", "a", "image/jpeg");
             s.serve("/d/b.jpg", "b", "image/jpeg");
             const std::string host = s.url("").substr(7);
             const std::u16string h(host.begin(), host.end());
             testing::writeNativeFile(
                 t.native("p.csv"),
                 ucs2le(u"version 1.00\r\ntitle,description\r\n\"x\",\"<img src=\"\"http://" + h +
                        u"/d/a.jpg\"\">" + std::u16string(1, u'\0') + u"<img src=\"\"http://" + h +
                        u"/d/b.jpg\"\">\"\r\n"));
             return std::vector<std::string>{t.native("p.csv")};
         },
         1,
         {"line 3 of the file"},
         1000,
         {"pCSV文件淘图/", "pCSV文件淘图/宝贝详情/", "pCSV文件淘图/宝贝详情/a.jpg",
          "pCSV文件淘图/宝贝详情/b.jpg"}},
        {"a description that plants scripts, handlers, frames, forms and remote loads (opened "
         "in real browsers by offline_description_browser_test.cpp)",
         [](FixtureServer& s, TempFolder&) {
             s.serve("/img/red.png", "PNG", "image/png");
             s.serve(
                 "/desc.js",
                 gbk("var desc='" +
                     testing::hostileDescription(s.url("/img/red.png"), s.url("/beacon/")) + "';"),
                 "application/javascript");
             s.serve("/item.htm", gbk("<html><head><title>描述</title></head><body><script>var g = "
                                      "{\"descUrl\":\"" +
                                      s.url("/desc.js") + "\"};</script></body></html>"));
             return std::vector<std::string>{"--no-main", "--no-other", "--no-package",
                                             s.url("/item.htm?id=5")};
         },
         0,
         {},
         0,
         {"5_岚松集萃_描述/", "5_岚松集萃_描述/宝贝描述/", "5_岚松集萃_描述/宝贝描述/A0.png",
          "5_岚松集萃_描述/宝贝描述/详情.html"},
         {{"5_岚松集萃_描述/宝贝描述/详情.html", testing::hostileMarkup()}}},
        {"a list of a million and one lines",
         [](FixtureServer&, TempFolder& t) {
             std::string list;
             for (int n = 0; n <= 1'000'000; ++n) list += "a.jpg\n";
             testing::writeNativeFile(t.native("list.txt"), list);
             return std::vector<std::string>{"-i", t.native("list.txt")};
         },
         2,
         {"lansong-cli: too many lines: a job takes at most 1000000 lines and 64 MB of them; "
          "split the list into several jobs\n"},
         200,
         {}},
        {"a browser login whose cookie database is damaged",
         [](FixtureServer& s, TempFolder& t) {
             std::filesystem::create_directory(t.native("profile"));
             testing::writeNativeFile(t.native("profile/cookies.sqlite"), std::string(4096, 'x'));
             return std::vector<std::string>{
                 "--cookies-from-browser=firefox:" + t.native("profile"), s.url("/a.jpg")};
         },
         2,
         {"cannot read firefox's cookies (",
          "cookies.sqlite: file is not a database): close "
          "firefox and try again"},
         400,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FixtureServer server;
        TempFolder save;
        TempFolder inputs;
        std::vector<std::string> arguments = {"-q", "--retries", "0", "-o", save.path()};
        for (std::string& given : row.given(server, inputs)) arguments.push_back(given);
        static const testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        const int status =
            runCli(arguments, {in, out, err, false}, clock, testing::quickHttpOptions());

        EXPECT_EQ(status, row.status) << err.str().substr(0, 2000);
        for (const std::string& part : row.errHas) {
            EXPECT_NE(err.str().find(part), std::string::npos) << err.str().substr(0, 2000);
        }
        if (row.errAtMost > 0) {
            EXPECT_LE(err.str().size(), row.errAtMost);
        }
        std::string job;
        for (const auto& entry : std::filesystem::directory_iterator(save.path())) {
            if (entry.path().filename().string().rfind(kJob, 0) == 0) job = entry.path().string();
        }
        // A job that did not start made no folder and asked for nothing.
        if (row.status == 2) {
            EXPECT_EQ(job, "");
            EXPECT_TRUE(server.requests().empty());
            continue;
        }
        ASSERT_FALSE(job.empty());
        EXPECT_EQ(treeBelow(job), row.tree);
        for (const auto& [file, lacks] : row.fileLacks) {
            std::string content = testing::readNativeFile(job + "/" + file);
            std::transform(content.begin(), content.end(), content.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            for (const std::string& markup : lacks) {
                EXPECT_EQ(content.find(markup), std::string::npos) << file << " holds " << markup;
            }
        }
    }
}

}  // namespace
}  // namespace lansong::cli
