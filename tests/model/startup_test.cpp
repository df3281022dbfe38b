#include "model/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/files.h"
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
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (before_) {
            ::setenv(name_, before_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

TEST(DesktopHttpOptions, TakeTheCookiesOfTheSettingsFolderWhenThereAreAny) {
    testing::TempFolder config;
    testing::TempFolder home;
    const std::string cookies = config.native("lansong/cookies.txt");
    {
        const ScopedVariable xdg("XDG_CONFIG_HOME", config.path());
        EXPECT_EQ(desktopHttpOptions().cookieFile, "");
        std::filesystem::create_directory(config.native("lansong"));
        testing::writeNativeFile(cookies, "# Netscape HTTP Cookie File\n");
        EXPECT_EQ(desktopHttpOptions().cookieFile, cookies);
    }
    {
        // Without XDG_CONFIG_HOME, the folder is ~/.config/lansong.
        const ScopedVariable xdg("XDG_CONFIG_HOME", std::nullopt);
        const ScopedVariable user("HOME", home.path());
        EXPECT_EQ(desktopHttpOptions().cookieFile, "");
        std::filesystem::create_directories(home.native(".config/lansong"));
        testing::writeNativeFile(home.native(".config/lansong/cookies.txt"), "");
        EXPECT_EQ(desktopHttpOptions().cookieFile, home.native(".config/lansong/cookies.txt"));
    }
    // Everything else is the client's defaults.
    EXPECT_EQ(desktopHttpOptions().retry.retries, HttpClientOptions().retry.retries);
    EXPECT_EQ(desktopHttpOptions().hostWait.count(), 0);
}
#endif

}  // namespace
}  // namespace lansong
