#include "model/startup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/user_folders.h"
#include "model/browser_login_setting.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

// Sets an environment variable (or takes it away) while it lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* before = ::getenv(name)) before_ = before;
        set(name, value);
    }
    ~ScopedVariable() { set(name_, before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    static void set(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value takes the variable away.
        ::_putenv_s(name, value ? value->c_str() : "");
#else
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
#endif
    }

    const char* name_;
    std::optional<std::string> before_;
};

// The settings folder's variable, and the home folder's with the path below it that stands in
// when the first is not set.
#ifdef _WIN32
constexpr const char* kConfigVariable = "APPDATA";
constexpr const char* kHomeVariable = "USERPROFILE";
constexpr const char* kConfigBelowHome = "AppData/Roaming";
#else
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr const char* kHomeVariable = "HOME";
constexpr const char* kConfigBelowHome = ".config";
#endif

// A native path as the file layer writes it: "\\" between names on Windows.
std::string systemForm(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

// The settings folder of a fresh profile for the test's lifetime; on Linux its pictures folder
// too (Windows takes it from the system).
struct FreshProfile {
    testing::TempFolder config;
    ScopedVariable variable{kConfigVariable, config.path()};
#ifndef _WIN32
    testing::TempFolder pictures;
    ScopedVariable picturesVariable{"XDG_PICTURES_DIR", pictures.path()};
#endif
    std::string settingsFile() const {
        return config.native("lansong/settings.conf");
    }
};

TEST(SaveFolder, AFreshProfileStartsInThePicturesFolder) {
    const FreshProfile profile;
    MainWindowModel model;
    fillSaveFolder(model);
    EXPECT_EQ(model.text(Control::saveFolderBox), picturesDirectory());
#ifndef _WIN32
    EXPECT_EQ(model.text(Control::saveFolderBox), profile.pictures.text());
#endif
    EXPECT_NE(model.text(Control::saveFolderBox), workingDirectory());
    EXPECT_FALSE(model.enabled(Control::saveFolderBox));
    EXPECT_FALSE(testing::nativeExists(profile.settingsFile())) << "nothing is written at start";
}

TEST(SaveFolder, TheFolderChosenLastIsShownAgainAfterARestartWhileItExists) {
    const FreshProfile profile;
    testing::TempFolder chosen;
    {
        MainWindowModel first;
        fillSaveFolder(first);
        takeChosenSaveFolder(first, chosen.text());
        EXPECT_EQ(first.text(Control::saveFolderBox), chosen.text());
        takeChosenSaveFolder(first, Text());  // a cancelled chooser
        EXPECT_EQ(first.text(Control::saveFolderBox), chosen.text());
    }
    EXPECT_EQ(testing::readNativeFile(profile.settingsFile()),
              "save_folder=" + systemForm(chosen.path()) + "\n");

    MainWindowModel restarted;
    fillSaveFolder(restarted);
    EXPECT_EQ(restarted.text(Control::saveFolderBox), chosen.text());

    // Once the folder is gone, the pictures folder again; the file still names it.
    std::filesystem::remove(chosen.path());
    MainWindowModel third;
    fillSaveFolder(third);
    EXPECT_EQ(third.text(Control::saveFolderBox), picturesDirectory());
}

TEST(SaveFolder, ChoosingKeepsTheOtherSettingsOfTheFile) {
    const FreshProfile profile;
    std::filesystem::create_directory(profile.config.native("lansong"));
    testing::writeNativeFile(profile.settingsFile(),
                             "# a newer version's\nzoom=2\nhelp_page_version=7.0\n");
    testing::TempFolder chosen;
    MainWindowModel model;
    takeChosenSaveFolder(model, chosen.text());
    EXPECT_EQ(testing::readNativeFile(profile.settingsFile()),
              "save_folder=" + systemForm(chosen.path()) + "\nhelp_page_version=7.0\nzoom=2\n");
}

TEST(StartupSettingsText, SaysWhatTheWindowWouldStartWithOneKeyALine) {
    const FreshProfile profile;
    const std::string text = startupSettingsText();
    const std::string expected = "save_folder=" + nativePath(picturesDirectory()) + "\n" +
                                 "cookie_file=\n" + "parallel=16\n" +
                                 "settings_file=" + systemForm(profile.settingsFile()) + "\n" +
                                 "help_page=" + nativePath(helpFilePath()) + "\n";
    EXPECT_EQ(text, expected);
}

// Windows has no setenv for the home folder's fallback below.
#ifndef _WIN32
TEST(DesktopHttpOptions, TakeTheCookiesOfTheSettingsFolderWhenThereAreAny) {
    testing::TempFolder config;
    testing::TempFolder home;
    const std::string cookies = config.native("lansong/cookies.txt");
    {
        const ScopedVariable xdg(kConfigVariable, config.path());
        EXPECT_EQ(desktopHttpOptions().cookieFile, "");
        std::filesystem::create_directory(config.native("lansong"));
        testing::writeNativeFile(cookies, "# Netscape HTTP Cookie File\n");
        EXPECT_EQ(desktopHttpOptions().cookieFile, systemForm(cookies));
    }
    {
        // Without it, the folder is below the home folder (~/.config/lansong).
        const ScopedVariable xdg(kConfigVariable, std::nullopt);
        const ScopedVariable user(kHomeVariable, home.path());
        const std::string below = std::string(kConfigBelowHome) + "/lansong";
        EXPECT_EQ(desktopHttpOptions().cookieFile, "");
        std::filesystem::create_directories(home.native(below));
        testing::writeNativeFile(home.native(below + "/cookies.txt"), "");
        EXPECT_EQ(desktopHttpOptions().cookieFile, systemForm(home.native(below + "/cookies.txt")));
    }
    // Everything else is the client's defaults.
    EXPECT_EQ(desktopHttpOptions().retry.retries, HttpClientOptions().retry.retries);
    EXPECT_EQ(desktopHttpOptions().hostWait.count(), 0);
}
// A cookie database of Firefox's form with no cookies in it.
void writeFirefoxDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes "
                           "TEXT, name TEXT, value TEXT, host TEXT, path TEXT, expiry INTEGER, "
                           "isSecure INTEGER)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// The window's browser login: none until one is chosen, kept in the settings folder, and
// cookies.txt there wins over it; a database that can't be read keeps the job from starting.
TEST(BrowserLoginSetting, IsKeptAndGivesWayToTheCookieFile) {
    testing::TempFolder config;
    testing::TempFolder profile;
    writeFirefoxDatabase(profile.native("cookies.sqlite"));
    const ScopedVariable xdg(kConfigVariable, config.path());
    EXPECT_FALSE(savedBrowserLogin());
    EXPECT_EQ(jobCookieSource(HttpClientOptions(), nullptr).source, nullptr);

    ASSERT_TRUE(saveBrowserLogin("firefox:" + profile.path()));
    ASSERT_TRUE(savedBrowserLogin());
    EXPECT_EQ(savedBrowserLogin()->browser, Browser::firefox);
    EXPECT_EQ(savedBrowserLogin()->profile, profile.path());
    const JobCookies chosen = jobCookieSource(HttpClientOptions(), nullptr);
    EXPECT_NE(chosen.source, nullptr);
    EXPECT_EQ(chosen.refusal, "");
    HttpClientOptions withFile;
    withFile.cookieFile = config.native("lansong/cookies.txt");
    EXPECT_EQ(jobCookieSource(withFile, nullptr).source, nullptr);

    // Damaged: the job does not start, and the message says what to do.
    testing::writeNativeFile(profile.native("cookies.sqlite"), std::string(4096, 'x'));
    const JobCookies damaged = jobCookieSource(HttpClientOptions(), nullptr);
    EXPECT_EQ(damaged.source, nullptr);
    const std::string refusal = utf8OfText(damaged.refusal);
    EXPECT_EQ(refusal.rfind("无法读取firefox的Cookie数据库（", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("cookies.sqlite）：请关闭浏览器后重试"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("任务没有开始"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("“不使用”"), std::string::npos) << refusal;

    ASSERT_TRUE(saveBrowserLogin("chromium:" + config.native("none")));
    const JobCookies missing = jobCookieSource(HttpClientOptions(), nullptr);
    EXPECT_EQ(missing.source, nullptr);
    EXPECT_EQ(missing.refusal, "");
    EXPECT_EQ(missing.notFound,
              "no cookie database of chromium in " + config.native("none") + "/Default");

    ASSERT_TRUE(saveBrowserLogin(""));
    EXPECT_FALSE(savedBrowserLogin());
    EXPECT_EQ(browserLoginOffers().front().choice, "");
}
#endif

}  // namespace
}  // namespace lansong
