// Walls: a login or a check in place of an item stops the job there, named, with nothing of it
// written and nothing more asked; the job goes on with --continue once the wall is passed. An
// answer that is a web page is no picture. The sites' page hosts are asked one page at a time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "foundation/browser_cookies/browser_agent.h"
#include "foundation/edge_encoding.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/fixture_server.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::EnvironmentOverride;
using testing::FixtureServer;
using testing::readNativeFile;
using testing::TempFolder;
using Tree = std::map<std::string, std::string>;

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

const testing::TestClock& jobClock() {
    static const testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    return clock;
}

CliResult runWith(const std::vector<std::string>& arguments,
                  const HttpClientOptions& http = testing::quickHttpOptions()) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = cli::runCli(arguments, {in, out, err}, jobClock(), http);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Every file and folder below `root`, the job's record aside.
Tree treeOf(const std::string& root) {
    Tree tree;
    if (!std::filesystem::exists(root)) return tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (testing::isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_regular_file() ? readNativeFile(entry.path()) : "<dir>";
    }
    return tree;
}

const std::string kItemPage =
    "<html><head><title>连衣裙-淘宝网</title></head><body><ul class=\"tb-thumb\"><li>"
    "<img src=\"@/img/m1.jpg_60x60q90.jpg\" /></ul>"
    "<script>var g_config = {\"descUrl\":\"@/desc/1.js\"};</script></body></html>";

class WallsTest : public ::testing::Test {
protected:
    WallsTest() {
        server.serve("/img/m1.jpg", "PICTURE m1", "image/jpeg");
        server.serve("/img/d1.jpg", "PICTURE d1", "image/jpeg");
        server.serve("/p/next.jpg", "PICTURE next", "image/jpeg");
        server.serve("/desc/1.js", textOfUtf8("var desc='<p><img src=\"" +
                                              server.url("/img/d1.jpg") + "\"></p>';"));
    }
    std::string item() const { return server.url("/item.htm?id=777"); }
    std::string jobFolder(const TempFolder& save) const {
        return save.path() + "/20143587共淘图2个地址";
    }
    // The item page as the site answers once the wall is passed.
    void serveItem() {
        std::string page = kItemPage;
        for (std::size_t at = page.find('@'); at != std::string::npos; at = page.find('@'))
            page.replace(at, 1, server.url(""));
        server.serve("/item.htm", textOfUtf8(page));
    }
    std::vector<std::string> pageHostAsked() const {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) {
            if (request.header("Host").rfind("127.0.0.1", 0) == 0) paths.push_back(request.path);
        }
        return paths;
    }

    FixtureServer server;
};

TEST_F(WallsTest, AJobStopsAtTheFirstWallWritesNothingOfItAndGoesOnOnceItIsPassed) {
    struct Case {
        const char* what;
        std::function<void(FixtureServer&)> wall;  // what /item.htm answers
        const char* words;                         // lansong-cli's English for it
        std::function<std::string(const FixtureServer&)> toOpen;
    };
    const auto itself = [](const FixtureServer& s) { return s.url("/item.htm?id=777"); };
    const Case cases[] = {
        {"Taobao's login",
         [](FixtureServer& s) {
             s.redirect("/item.htm", "https://login.taobao.com/member/login.jhtml?redirectURL=x");
         },
         "login required",
         [](const FixtureServer&) {
             return std::string("https://login.taobao.com/member/login.jhtml?redirectURL=x");
         }},
        {"Tmall's login",
         [](FixtureServer& s) {
             s.redirect("/item.htm", "https://login.tmall.com/?redirectURL=x");
         },
         "login required",
         [](const FixtureServer&) {
             return std::string("https://login.tmall.com/?redirectURL=x");
         }},
        {"1688's login",
         [](FixtureServer& s) {
             s.redirect("/item.htm", "https://login.1688.com/member/signin.htm?Done=x");
         },
         "login required",
         [](const FixtureServer&) {
             return std::string("https://login.1688.com/member/signin.htm?Done=x");
         }},
        {"a redirect to the check",
         [](FixtureServer& s) {
             s.redirect("/item.htm", "/item.htm/_____tmd_____/punish?x5secdata=abc");
         },
         "verification required",
         [](const FixtureServer& s) {
             return s.url("/item.htm/_____tmd_____/punish?x5secdata=abc");
         }},
        {"the check's page",
         [](FixtureServer& s) {
             s.serve("/item.htm",
                     "<html><head><title>验证码拦截</title></head><body><div id=\"nocaptcha\">"
                     "</div></body></html>",
                     "text/html; charset=utf-8");
         },
         "verification required", itself},
        {"an API's refusal",
         [](FixtureServer& s) {
             s.serve("/item.htm",
                     "{\"api\":\"mtop.taobao.pcdetail.data.get\",\"ret\":"
                     "[\"FAIL_SYS_USER_VALIDATE::哎哟喂,被挤爆啦,请稍后重试!\"]}",
                     "application/json;charset=UTF-8");
         },
         "verification required", itself},
        {"a login form",
         [](FixtureServer& s) {
             s.serve("/item.htm",
                     textOfUtf8("<html><head><title>淘宝网 - 淘！我喜欢</title></head><body>"
                                "<form action=\"/member/login.jhtml\"><input name=\"TPL_username\">"
                                "<input type=\"password\" name=\"TPL_password\"></form>"
                                "</body></html>"));
         },
         "login required", itself},
    };
    const EnvironmentOverride english("LANG", "C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder save;
        server.clearRequests();
        c.wall(server);

        // The page host (paced, as the sites' are), and the next line's picture on another.
        const std::string next =
            "http://localhost:" + std::to_string(server.port()) + "/p/next.jpg";
        HttpClientOptions http = testing::quickHttpOptions();
        http.pagePace =
            PagePace{{"127.0.0.1"}, std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
        const CliResult walled = runWith({"-q", "-o", save.path(), item(), next}, http);

        EXPECT_EQ(walled.status, 3) << walled.err;
        EXPECT_NE(walled.err.find(std::string(c.words) + " (open " + c.toOpen(server)),
                  std::string::npos)
            << walled.err;
        EXPECT_NE(walled.err.find("lansong-cli --continue='" + jobFolder(save) + "'"),
                  std::string::npos)
            << walled.err;
        // Nothing of the walled line, none of the line after it, and nothing more of the
        // page host.
        EXPECT_EQ(treeOf(jobFolder(save)), Tree());
        EXPECT_EQ(pageHostAsked(), std::vector<std::string>{"/item.htm"});

        // The wall passed: the job goes on in its folder, and ends as a run never walled.
        serveItem();
        const CliResult continued = runWith({"-q", "--continue=" + jobFolder(save)}, http);
        EXPECT_EQ(continued.status, 0) << continued.err;
        TempFolder uninterrupted;
        const CliResult whole = runWith({"-q", "-o", uninterrupted.path(), item(), next}, http);
        EXPECT_EQ(whole.status, 0) << whole.err;
        const Tree expected = treeOf(jobFolder(uninterrupted));
        EXPECT_GE(expected.size(), 6u);
        Tree got = treeOf(jobFolder(save));
        // The offline description names its pictures by the folder they are in.
        for (Tree* tree : {&got}) {
            for (auto& [path, bytes] : *tree) {
                for (std::size_t at = bytes.find(save.path()); at != std::string::npos;
                     at = bytes.find(save.path()))
                    bytes.replace(at, save.path().size(), uninterrupted.path());
            }
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(WallsTest, TheWallsWordsInChinese) {
    const EnvironmentOverride chinese("LANG", "zh_CN.UTF-8");
    TempFolder save;
    server.redirect("/item.htm", "https://login.taobao.com/member/login.jhtml");

    const CliResult walled = runWith({"-q", "-o", save.path(), item(), server.url("/p/next.jpg")});

    EXPECT_EQ(walled.status, 3);
    EXPECT_NE(
        walled.err.find("需要登录（请在浏览器中打开https://login.taobao.com/member/login.jhtml）"),
        std::string::npos)
        << walled.err;
    EXPECT_NE(walled.err.find("第1行需要登录，任务已暂停。请在浏览器中打开 "
                              "https://login.taobao.com/member/login.jhtml 登录，然后继续："),
              std::string::npos)
        << walled.err;
}

TEST_F(WallsTest, KeepGoingRunsOnPastAWall) {
    const EnvironmentOverride english("LANG", "C");
    TempFolder save;
    server.redirect("/item.htm", "https://login.taobao.com/member/login.jhtml");

    const CliResult walled =
        runWith({"-q", "--keep-going", "-o", save.path(), item(), server.url("/p/next.jpg")});

    EXPECT_EQ(walled.status, 1) << walled.err;
    EXPECT_NE(walled.err.find("login required"), std::string::npos);
    EXPECT_EQ(treeOf(jobFolder(save)), (Tree{{"next.jpg", "PICTURE next"}}));
}

// A picture's address answered with something that is no picture leaves no file.
TEST_F(WallsTest, AnAnswerThatIsNoPictureIsAFailedPictureThatLeavesNoFile) {
    const EnvironmentOverride english("LANG", "C");
    struct Case {
        const char* what;
        std::string body;
        std::string type;
        const char* words;
    };
    const Case answers[] = {
        {"a login page", "<html><head><title>登录</title></head><body><form></form></body></html>",
         "text/html; charset=utf-8", "the site answered with a web page"},
        {"a JSON error", "{\"code\":404,\"message\":\"no such picture\"}", "application/json",
         "the site answered with a web page"},
        {"plain text", "Forbidden", "text/plain", "the site answered with a web page"},
        {"the check's page", "<html><body><div id=\"nocaptcha\"></div></body></html>", "text/html",
         "verification required"},
        {"nothing", "", "image/jpeg", "the server sent an empty body"},
    };
    const struct {
        const char* kind;
        const char* picture;  // the path the line's picture is asked at
        std::vector<std::string> extra;
    } kinds[] = {
        {"a direct picture", "/p/bad.jpg", {}},
        {"a main picture", "/img/m1.jpg", {}},
        {"a description picture", "/img/d1.jpg", {}},
    };
    serveItem();
    for (const auto& kind : kinds) {
        for (const Case& answer : answers) {
            SCOPED_TRACE(std::string(kind.kind) + ", " + answer.what);
            TempFolder save;
            server.serve(kind.picture, answer.body, answer.type);
            const std::string line =
                std::string(kind.picture) == "/p/bad.jpg" ? server.url(kind.picture) : item();

            const CliResult run = runWith({"-q", "--keep-going", "-o", save.path(), line});

            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(answer.words), std::string::npos) << run.err;
            for (const auto& [path, bytes] : treeOf(save.path())) {
                EXPECT_EQ(bytes.find(answer.body.empty() ? std::string("\x01") : answer.body),
                          std::string::npos)
                    << path;
            }
        }
        server.serve(kind.picture, std::string("PICTURE ") + kind.picture, "image/jpeg");
    }
}

// Two loopback names stand in for a page host and a picture host.
TEST(PagePaceTest, APageHostIsAskedOnePageAtATimeAndAPictureHostAtOnce) {
    FixtureServer server;
    struct Asked {
        std::string host;
        std::string path;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
    };
    std::mutex mutex;
    std::vector<Asked> asked;
    const std::string pictures = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string pages = "http://localhost:" + std::to_string(server.port());
    const auto record = [&](const httplib::Request& request, std::function<void()> answer) {
        const auto start = std::chrono::steady_clock::now();
        answer();
        const std::lock_guard<std::mutex> lock(mutex);
        asked.push_back({request.get_header_value("Host").substr(0, 9), request.path, start,
                         std::chrono::steady_clock::now()});
    };
    std::vector<std::string> lines;
    for (int n = 1; n <= 10; ++n) {
        std::string page = "<html><head><title>宝贝" + std::to_string(n) + "</title></head><body>";
        for (int k = 1; k <= 4; ++k) {
            const std::string path = "/img/" + std::to_string(n) + "-" + std::to_string(k) + ".jpg";
            page += "<img src=\"" + pictures + path + "\">";
            server.handle(path, [&, path](const httplib::Request& request, httplib::Response& out) {
                record(request, [&] {
                    // Slow enough for transfers to overlap when they may.
                    std::this_thread::sleep_for(std::chrono::milliseconds(40));
                    out.set_content("PICTURE " + path, "image/jpeg");
                });
            });
        }
        page += "</body></html>";
        const std::string path = "/item/" + std::to_string(n) + ".htm";
        server.handle(path, [&, page](const httplib::Request& request, httplib::Response& out) {
            record(request, [&] { out.set_content(textOfUtf8(page), "text/html; charset=gbk"); });
        });
        lines.push_back(pages + path + "?id=" + std::to_string(n));
    }
    HttpClientOptions http = testing::quickHttpOptions();
    http.pagePace =
        PagePace{{"localhost"}, std::chrono::milliseconds(60), std::chrono::milliseconds(120)};

    std::map<std::string, Tree> trees;
    for (const char* parallel : {"1", "16"}) {
        SCOPED_TRACE(parallel);
        TempFolder save;
        asked.clear();
        std::vector<std::string> arguments = {"-q", "--parallel", parallel, "-o", save.path()};
        arguments.insert(arguments.end(), lines.begin(), lines.end());
        const CliResult run = runWith(arguments, http);
        EXPECT_EQ(run.status, 0) << run.err;
        trees[parallel] = treeOf(save.path() + "/20143587共淘图10个地址");

        std::vector<Asked> pageAsks;
        std::vector<Asked> pictureAsks;
        for (const Asked& a : asked) (a.host == "localhost" ? pageAsks : pictureAsks).push_back(a);
        ASSERT_EQ(pageAsks.size(), 10u);
        ASSERT_EQ(pictureAsks.size(), 40u);
        std::sort(pageAsks.begin(), pageAsks.end(),
                  [](const Asked& a, const Asked& b) { return a.start < b.start; });
        for (std::size_t i = 1; i < pageAsks.size(); ++i) {
            const auto pause = pageAsks[i].start - pageAsks[i - 1].end;
            EXPECT_GE(pause, std::chrono::milliseconds(55)) << i;
            EXPECT_LT(pause, std::chrono::milliseconds(120 + 1500)) << i;
        }
        // At once on the picture host, where the transfers may overlap.
        int most = 0;
        for (const Asked& a : pictureAsks) {
            int overlapping = 0;
            for (const Asked& b : pictureAsks) overlapping += b.start <= a.start && a.start < b.end;
            most = std::max(most, overlapping);
        }
        if (std::string(parallel) == "16") {
            EXPECT_GE(most, 2);
        } else {
            EXPECT_EQ(most, 1);
        }
    }
    EXPECT_EQ(trees["1"], trees["16"]);
    EXPECT_EQ(trees["1"].size(), 82u);  // ten items of four pictures each, and the package
}

TEST(UserAgentTest, TheAgentIsTheOneGivenOrThatOfTheLoginsBrowser) {
    FixtureServer server;
    server.serve("/p/a.jpg", "PICTURE", "image/jpeg");
    TempFolder save;
    const CliResult run = runWith(
        {"-q", "--user-agent", "ShopBrowser/2.0", "-o", save.path(), server.url("/p/a.jpg")});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "ShopBrowser/2.0");

    // An agent that would end its header, or none at all, is refused before any request.
    for (const std::string& bad : {std::string("A\r\nX-Injected: 1"), std::string(),
                                   std::string(1025, 'a'), std::string("\xe6\xb5\x8f")}) {
        const CliResult refused =
            runWith({"-q", "--user-agent", bad, "-o", save.path(), server.url("/p/a.jpg")});
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find("--user-agent"), std::string::npos);
    }
    EXPECT_EQ(server.requests().size(), 1u);

    // The browser's version, as its profile keeps it.
    TempFolder profile;
    testing::writeNativeFile(
        profile.native("compatibility.ini"),
        "[Compatibility]\r\nLastVersion=115.6.0_20231211174521/20231211174521\r\n");
    testing::writeNativeFile(profile.native("Last Version"), "120.0.6099.109");
    CookieDatabase firefox{Browser::firefox, profile.native("cookies.sqlite"), {}, {}};
    EXPECT_EQ(browserUserAgent(firefox),
              "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0");
    CookieDatabase chromium{
        Browser::chromium, profile.native("Default/Cookies"), profile.native("Local State"), {}};
    EXPECT_EQ(browserUserAgent(chromium),
              "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
              "Chrome/120.0.0.0 Safari/537.36");
    CookieDatabase edge{Browser::edge, {}, profile.native("Local State"), {}};
    EXPECT_NE(browserUserAgent(edge).find(" Edg/120.0.0.0"), std::string::npos);
    EXPECT_EQ(browserUserAgent(CookieDatabase{Browser::firefox, "/nowhere/cookies.sqlite", {}, {}}),
              "");
}

}  // namespace
}  // namespace lansong
