// lansong-cli --cookies-from-browser against the cookies that real browsers wrote: Firefox and
// Chromium, headless with fresh profiles, visit a loopback site that sets cookies (a header with
// Max-Age, one by script, a secure one, and one of another host); then lansong-cli fetches a
// picture that the site gives only to the right cookies. Skipped where the browser is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/browser_login.h"
#include "app/cli/cli_runner.h"
#include "foundation/browser_cookies/browser_cookie_source.h"
#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/program_on_path.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"

// POSIX leaves it to the program to declare environ; BrowserProcess reads it to build the child's
// environment.
extern char** environ;

namespace lansong::cli {
namespace {

using testing::FixtureServer;
using testing::programOnPath;
using testing::RecordedRequest;
using testing::TempFolder;

// A browser process of the test's own, with HOME in a folder of the test.
class BrowserProcess {
public:
    // Copies the test's environment except for HOME, so that the child sees exactly one HOME and
    // it lies in the test's folder. Failure is not thrown: pid_ stays at -1 and started() tells
    // the caller.
    BrowserProcess(const std::vector<std::string>& arguments, const std::string& home) {
        std::vector<std::string> environment = {"HOME=" + home, "MOZ_CRASHREPORTER_DISABLE=1"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            // Searching backwards from position 0 can match only at the start, so "HOME=/root" is
            // dropped while "XDG_HOME=/x" is kept.
            if (std::string(*variable).rfind("HOME=", 0) != 0) environment.emplace_back(*variable);
        }
        std::vector<char*> argv;
        // posix_spawn wants pointers to writable characters, hence a copy of the const arguments.
        // argv points into these strings, so words must not change until the spawn is done.
        std::vector<std::string> words = arguments;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        // The pointers are taken only now that the environment is complete; adding a variable
        // later could move the strings and leave envp dangling.
        for (std::string& variable : environment) envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns its error instead of setting errno, and does not search PATH, so the
        // first argument has to be a path such as programOnPath gives. The pid is unspecified
        // after a failure, hence the reset.
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BrowserProcess() {
        // The check matters: after a failed start or a successful ended() pid_ is -1, and kill(-1)
        // would signal every process the user may signal. The wait after the kill reaps the child,
        // so that no zombie stays behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Two copies would both kill and reap the same pid.
    BrowserProcess(const BrowserProcess&) = delete;
    BrowserProcess& operator=(const BrowserProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits for it to end by itself; false when it is still running after `limit`.
    bool ended(std::chrono::seconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            // With WNOHANG the call returns 0 while the child runs and its pid once it has been
            // reaped. From then on the system may give the number to another process, so pid_ is
            // cleared before the destructor can use it.
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
};

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the command line inside the test's own process, with string streams in place of the
// standard ones and a fixed clock.
CliResult runWith(const std::vector<std::string>& arguments) {
    static const testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = runCli(arguments, {in, out, err, false}, clock, testing::quickHttpOptions());
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Each test lets a browser visit the server and then has lansong-cli use the cookies left in a
// folder below home. The BrowserProcess is a local of the test body, so it is gone before home and
// server are destroyed.
class BrowserLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto setCookies = [](httplib::Response& response) {
            // set_header adds to the headers rather than replacing, so both cookies go out.
            // Max-Age is one day (24 * 3600 = 86400 seconds), which makes them persistent cookies
            // that a browser writes to its database, not session cookies.
            response.set_header("Set-Cookie", "login=ok; Max-Age=86400; Path=/");
            response.set_header("Set-Cookie", "safe=s; Max-Age=86400; Path=/; Secure");
            response.set_content(
                "<html><body>logged in<script>document.cookie = "
                "'scripted=js; max-age=86400; path=/';</script></body></html>",
                "text/html");
        };
        // The lambda is captured by copy because the server calls the handler long after SetUp has
        // returned.
        server.handle("/login", [setCookies](const httplib::Request&, httplib::Response& r) {
            setCookies(r);
        });
        server.handle("/elsewhere", [](const httplib::Request&, httplib::Response& r) {
            r.set_header("Set-Cookie", "elsewhere=x; Max-Age=86400; Path=/");
            r.set_content("<html>another host</html>", "text/html");
        });
        // The picture goes only to a request with both cookies of the login.
        server.handle("/item/photo.jpg", [](const httplib::Request& request, httplib::Response& r) {
            const std::string cookies = request.get_header_value("Cookie");
            if (cookies.find("login=ok") == std::string::npos ||
                cookies.find("scripted=js") == std::string::npos) {
                // Refusing a request that lacks either cookie means the picture can arrive only if
                // both the header's cookie and the script's were read from the browser.
                r.status = 403;
                r.set_content("log in first", "text/plain");
                return;
            }
            r.set_content("PICTURE", "image/jpeg");
        });
    }

    std::string other() const {
        return "http://localhost:" + std::to_string(server.port()) + "/elsewhere";
    }

    // lansong-cli with the login of `choice` fetches the picture; the cookies that went with it
    // are those of its host, over http.
    void expectThePictureWith(const std::string& choice) {
        TempFolder save;
        // Drops the browser's own visits, so that only requests from here on are looked at.
        server.clearRequests();
        const CliResult r = runWith({"-q", "--cookies-from-browser=" + choice, "-o", save.path(),
                                     server.url("/item/photo.jpg")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // A browser still running may ask the server for its own things (a favicon, a reload).
        std::vector<RecordedRequest> requests;
        for (const RecordedRequest& request : server.requests()) {
            if (request.path == "/item/photo.jpg") requests.push_back(request);
        }
        // Guards requests[0] below. It leaves only this helper, not the test that called it.
        ASSERT_EQ(requests.size(), 1u);
        const std::string sent = requests[0].header("Cookie");
        EXPECT_NE(sent.find("login=ok"), std::string::npos) << sent;
        EXPECT_NE(sent.find("scripted=js"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("safe="), std::string::npos) << "a secure cookie over http: " << sent;
        EXPECT_EQ(sent.find("elsewhere="), std::string::npos) << "another host's: " << sent;
        // "ok" is the value of the login cookie; standard error was already found empty above.
        EXPECT_EQ(r.out.find("ok"), std::string::npos) << "no cookie value printed";
    }

    FixtureServer server;
    TempFolder home;
};

// With a screenshot Firefox closes by itself once the picture is taken, which ended() can wait
// for; without one it stays open. The option --no-remote keeps it from handing the address to a
// Firefox that already runs.
std::vector<std::string> firefoxVisit(const std::string& firefox, const std::string& profile,
                                      const std::string& address, bool screenshot) {
    std::vector<std::string> arguments = {firefox, "--headless", "--no-remote", "--profile",
                                          profile};
    if (screenshot) {
        arguments.push_back("--screenshot");
        // The picture goes beside the profile, not into it.
        arguments.push_back(profile + "/../shot.png");
    }
    arguments.push_back(address);
    return arguments;
}

// Both visits use one profile, so its database holds cookies of two hosts and the fetch has to
// pick the right ones.
TEST_F(BrowserLoginTest, FirefoxAfterItClosed) {
    const std::string firefox = programOnPath({"firefox", "firefox-esr"});
    if (firefox.empty()) GTEST_SKIP() << "Firefox is not installed";
    const std::string profile = home.native("profile");
    // mkdir gives 0 only for a folder it has just made, so this also proves that the profile is
    // fresh.
    ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
    for (const std::string& address : {other(), server.url("/login")}) {
        BrowserProcess browser(firefoxVisit(firefox, profile, address, true), home.path());
        ASSERT_TRUE(browser.started());
        // The first Firefox must be gone before the second starts, since a running one keeps its
        // profile locked.
        ASSERT_TRUE(browser.ended(std::chrono::seconds(120))) << "Firefox did not close";
    }

    expectThePictureWith("firefox:" + profile);
}

// Reads the cookie database while Firefox still has it open, so browser has to live until the end
// of the test.
TEST_F(BrowserLoginTest, FirefoxWhileItRuns) {
    const std::string firefox = programOnPath({"firefox", "firefox-esr"});
    if (firefox.empty()) GTEST_SKIP() << "Firefox is not installed";
    const std::string profile = home.native("profile");
    ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
    BrowserProcess browser(firefoxVisit(firefox, profile, server.url("/login"), false),
                           home.path());
    ASSERT_TRUE(browser.started());
    // Firefox writes its cookies a moment after the page: wait until they are there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool written = false;
    while (!written && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // A new source each round, so that the object holds nothing read in an earlier one.
        BrowserCookieSource probe(
            CookieDatabase{Browser::firefox, profile + "/cookies.sqlite", "", ""}, nullptr);
        int found = 0;
        for (const Cookie& cookie : probe.cookiesFor("127.0.0.1")) {
            // Counts the two cookies the picture needs: login, scripted and safe give 1 + 1 + 0 =
            // 2. With only login written the sum is 1 and the loop goes on.
            found += cookie.name == "login" || cookie.name == "scripted" ? 1 : 0;
        }
        written = found == 2;
    }
    ASSERT_TRUE(written) << "Firefox wrote no cookies";

    expectThePictureWith("firefox:" + profile);
    EXPECT_FALSE(browser.ended(std::chrono::seconds(0))) << "Firefox still runs";
}

// The same two visits in one user data folder; the screenshot again makes the browser close by
// itself.
TEST_F(BrowserLoginTest, ChromiumAfterItClosed) {
    const std::string chromium = programOnPath({"chromium", "chromium-browser"});
    if (chromium.empty()) GTEST_SKIP() << "Chromium is not installed";
    const std::string userData = home.native("chromium");
    for (const std::string& address : {other(), server.url("/login")}) {
        // The basic password store: the values are encrypted as where no keyring runs.
        BrowserProcess browser(
            {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--password-store=basic", "--user-data-dir=" + userData,
             "--screenshot=" + home.native("shot.png"), address},
            home.path());
        ASSERT_TRUE(browser.started());
        ASSERT_TRUE(browser.ended(std::chrono::seconds(120))) << "Chromium did not close";
    }

    expectThePictureWith("chromium:" + userData);
}

TEST_F(BrowserLoginTest, AChoiceThatCannotBeUsedStopsTheJob) {
    TempFolder save;
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"--cookies-from-browser=opera"},
         "lansong-cli: option --cookies-from-browser: 'opera' is not one of firefox, chromium, "
         "chrome, edge, 360se, 360chrome, qqbrowser, sogou\n"},
        {{"--cookies-from-browser=chromium:" + home.native("none")},
         "lansong-cli: cannot use the login of chromium:" + home.native("none") +
             ": no cookie database of chromium in " + home.native("none/Default") + "\n"},
        {{"--cookies", home.native("c.txt"), "--cookies-from-browser=firefox"},
         "lansong-cli: --cookies and --cookies-from-browser exclude each other\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-o", save.path(), server.url("/item/photo.jpg")});
        const CliResult r = runWith(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(server.requests().empty());
}

// A damaged cookie database is named with what to do, and the job does not start; with
// --keep-going it runs without the browser's cookies, saying so once.
TEST_F(BrowserLoginTest, ADatabaseThatCannotBeReadStopsTheJobUnlessKeepGoing) {
    TempFolder save;
    const std::string profile = home.native("damaged");
    ASSERT_EQ(::mkdir(profile.c_str(), 0700), 0);
    testing::writeNativeFile(profile + "/cookies.sqlite", std::string(4096, 'x'));
    const std::string line = "lansong-cli: cannot read firefox's cookies (" + profile +
                             "/cookies.sqlite: file is not a database): close firefox and try "
                             "again, or export cookies.txt and pass it with --cookies";

    const CliResult refused = runWith({"--cookies-from-browser=firefox:" + profile, "-o",
                                       save.path(), server.url("/item/photo.jpg")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, line + ", or run without them with --keep-going\n");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(save.path()));

    const CliResult keptGoing =
        runWith({"-q", "--keep-going", "--cookies-from-browser=firefox:" + profile, "-o",
                 save.path(), server.url("/item/photo.jpg")});
    EXPECT_EQ(keptGoing.status, 1);
    EXPECT_EQ(keptGoing.err.find(line + "\n"), 0u) << keptGoing.err;
    EXPECT_EQ(keptGoing.err.find("cannot read", line.size()), std::string::npos) << keptGoing.err;
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("Cookie"), "");
}

// What a profile could not give, in either language; a browser whose cipher is its own is
// said to be one, and a browser that keeps no profile here asks for its folder.
TEST(BrowserLoginWordsTest, WhatCannotBeReadIsSaidInTheLocalesLanguage) {
    BrowserCookieProblem own;
    own.kind = BrowserCookieProblem::Kind::undecryptable;
    own.browser = Browser::speed360;
    own.host = "item.taobao.com";
    own.count = 3;
    BrowserCookieProblem chrome = own;
    chrome.browser = Browser::chrome;
    EXPECT_EQ(describeBrowserProblem(own, Language::english),
              "3 cookies of item.taobao.com in 360chrome's profile are left out: 360chrome "
              "encrypts its cookies in a way of its own, which lansong can't read; use Firefox, "
              "or export cookies.txt and pass it with --cookies");
    EXPECT_EQ(
        describeBrowserProblem(own, Language::chinese),
        "360chrome 配置文件中 item.taobao.com 的 3 个 Cookie 没有用上：360极速浏览器用它自己的"
        "方式加密 Cookie，岚松无法读取；请改用 Firefox，或导出 cookies.txt 并用 --cookies "
        "给出");
    EXPECT_EQ(describeBrowserProblem(chrome, Language::english),
              "3 cookies of item.taobao.com in chrome's profile are left out: they could not be "
              "decrypted; close chrome and try again, or use Firefox, or export cookies.txt and "
              "pass it with --cookies");

    std::string error;
    EXPECT_EQ(openBrowserLogin("qqbrowser", nullptr, false, error, Language::chinese), nullptr);
#ifdef _WIN32
    EXPECT_NE(error.find("Tencent"), std::string::npos) << error;
#else
    EXPECT_EQ(error,
              "无法使用 qqbrowser 的登录信息：不知道 qqbrowser 在本系统上把配置文件放在哪里："
              "请给出它的配置文件夹（qqbrowser:文件夹）");
#endif
}

}  // namespace
}  // namespace lansong::cli
