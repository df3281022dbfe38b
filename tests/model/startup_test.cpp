#include "model/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/files.h"
#include "model/browser_login_setting.h"
#include "model/main_window_model.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

TEST(StartupSaveFolder, IsTheWorkingFolderUnlessAnArchiveToolUnpackedUsThere) {
    const struct {
        Text working;
        Text expected;
    } cases[] = {
        {"/home/u/pictures", "/home/u/pictures"},
        {"/tmp/Rar$EXa1234.5678", "/home/u"},
        {"/tmp/x/Rar$/y", "/home/u"},
        {"/tmp/rar$EX", "/tmp/rar$EX"},  // case-sensitive
        {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupSaveFolder(c.working, "/home/u"), c.expected) << c.working;
    }
}

TEST(FillSaveFolder, TakesTheProcessWorkingFolder) {
    MainWindowModel model;
    fillSaveFolder(model);
    EXPECT_EQ(model.text(Control::saveFolderBox), workingDirectory());
    EXPECT_FALSE(model.enabled(Control::saveFolderBox));
}

// Windows keeps no cookies file (the WinHTTP transport does not read one), and has no setenv.
#ifndef _WIN32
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
// The window's browser login: none until one is chosen, kept in the settings folder, and
// cookies.txt there wins over it.
TEST(BrowserLoginSetting, IsKeptAndGivesWayToTheCookieFile) {
    testing::TempFolder config;
    testing::TempFolder profile;
    testing::writeNativeFile(profile.native("cookies.sqlite"), "");
    const ScopedVariable xdg(kConfigVariable, config.path());
    std::string notFound;
    EXPECT_FALSE(savedBrowserLogin());
    EXPECT_EQ(jobCookieSource(HttpClientOptions(), nullptr, notFound), nullptr);

    ASSERT_TRUE(saveBrowserLogin("firefox:" + profile.path()));
    ASSERT_TRUE(savedBrowserLogin());
    EXPECT_EQ(savedBrowserLogin()->browser, Browser::firefox);
    EXPECT_EQ(savedBrowserLogin()->profile, profile.path());
    EXPECT_NE(jobCookieSource(HttpClientOptions(), nullptr, notFound), nullptr);
    HttpClientOptions withFile;
    withFile.cookieFile = config.native("lansong/cookies.txt");
    EXPECT_EQ(jobCookieSource(withFile, nullptr, notFound), nullptr);

    ASSERT_TRUE(saveBrowserLogin("chromium:" + config.native("none")));
    EXPECT_EQ(jobCookieSource(HttpClientOptions(), nullptr, notFound), nullptr);
    EXPECT_EQ(notFound, "no cookie database of chromium in " + config.native("none") + "/Default");

    ASSERT_TRUE(saveBrowserLogin(""));
    EXPECT_FALSE(savedBrowserLogin());
    EXPECT_EQ(browserLoginOffers().front().choice, "");
}
#endif

}  // namespace
}  // namespace lansong
