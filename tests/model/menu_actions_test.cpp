#include "model/menu_actions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "model/recording_opener.h"
#include "model/settings.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::RecordingOpener;
using testing::TempFolder;

std::string address(const char* setting) {
    return std::string("address ") + setting;
}

// Points the program's data folder at a folder of the test for its lifetime.
class DataHome {
public:
#ifdef _WIN32
    static constexpr const char* kVariable = "LOCALAPPDATA";
    static void set(const char* value) {
        ::_putenv_s(kVariable, value);
    }
    static void unset() {
        ::_putenv_s(kVariable, "");
    }
#else
    static constexpr const char* kVariable = "XDG_DATA_HOME";
    static void set(const char* value) {
        ::setenv(kVariable, value, 1);
    }
    static void unset() {
        ::unsetenv(kVariable);
    }
#endif

    explicit DataHome(const std::string& path) {
        if (const char* old = std::getenv(kVariable)) old_ = old;
        set(path.c_str());
    }
    ~DataHome() {
        if (old_) {
            set(old_->c_str());
        } else {
            unset();
        }
    }

private:
    std::optional<std::string> old_;
};

// A native path as the file layer writes it: "\\" between names on Windows.
std::string systemForm(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

// A clock that stands at one minute of 6 May 2024.
class FixedHour final : public Clock {
public:
    FixedHour(int hour, int minute) : hour_(hour), minute_(minute) {}
    DateTime now() const override { return DateTime{2024, 5, 6, hour_, minute_, 30}; }

private:
    int hour_;
    int minute_;
};

const FixedHour kNoon{12, 0};

TEST(ContextMenu, HasItsEntriesInOrder) {
    std::vector<std::string> shown;
    for (const MenuEntry& entry : contextMenuEntries()) {
        shown.push_back(entry.separator ? "-" : utf8OfText(entry.caption));
    }
    const std::vector<std::string> expected = {
        "打开作者淘宝店", "收藏作者淘宝店", "收藏客服淘宝店",          "-",
        "打开官方网站",   "下载新版本",     settings::promotedCaption, "-",
        "使用帮助",       "关闭程序",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(utf8OfText(contextMenuTitle()), "右键菜单");
}

TEST(ContextMenu, EachAddressEntryOpensItsPage) {
    RecordingOpener opener;
    int closes = 0;
    MenuActions actions(opener, kNoon, Bytes(), [&closes] { ++closes; });
    for (const MenuEntry& entry : contextMenuEntries()) {
        if (!entry.separator && entry.command != MenuCommand::showHelp) actions.run(entry.command);
    }
    actions.openShopFavourites();  // a click on counterLabel
    const std::vector<std::string> expected = {
        address(settings::shopAddress),
        address(settings::shopFavouriteAddress),
        address(settings::serviceShopFavouriteAddress),
        address(settings::siteAddress),
        address(settings::downloadAddress),
        address(settings::promotedAddress),
        address(settings::shopFavouriteAddress),
    };
    EXPECT_EQ(opener.requests, expected);
    EXPECT_EQ(closes, 1);
}

TEST(ServiceChat, OfficeHoursGoToServiceOneAndTheRestToServiceTwo) {
    const struct {
        int hour;
        int minute;
        const char* chat;
    } cases[] = {
        {0, 0, settings::serviceChat2Address},   {8, 59, settings::serviceChat2Address},
        {9, 0, settings::serviceChat1Address},   {12, 30, settings::serviceChat1Address},
        {17, 59, settings::serviceChat1Address}, {18, 0, settings::serviceChat2Address},
        {23, 59, settings::serviceChat2Address},
    };
    for (const auto& c : cases) {
        const FixedHour clock(c.hour, c.minute);
        RecordingOpener opener;
        MenuActions actions(opener, clock, Bytes(), nullptr);
        actions.openServiceChat();
        EXPECT_EQ(opener.requests, std::vector<std::string>{address(c.chat)})
            << c.hour << ":" << c.minute;
    }
}

TEST(HelpFile, IsWrittenOnceIntoANewDataFolderAndOpenedEachTime) {
    TempFolder folder;
    const DataHome home(folder.native("data/share"));
    const Text path = helpFilePath();
    EXPECT_EQ(nativePath(path), systemForm(folder.native("data/share/lansong/lsjc7_help.html")));

    RecordingOpener opener;
    showHelpFile(opener, bytesOfText("<html>first</html>"));
    EXPECT_EQ(testing::readNativeFile(folder.native("data/share/lansong/lsjc7_help.html")),
              "<html>first</html>");

    // A page that is there already is never rewritten, even when the program carries another.
    MenuActions actions(opener, kNoon, bytesOfText("<html>second</html>"), nullptr);
    actions.showHelp();
    EXPECT_EQ(testing::readNativeFile(folder.native("data/share/lansong/lsjc7_help.html")),
              "<html>first</html>");
    const std::string open = "open " + utf8OfText(path);
    EXPECT_EQ(opener.requests, (std::vector<std::string>{open, open}));
}

TEST(HelpFile, IsStillOpenedWhenItCanNotBeWritten) {
    TempFolder folder;
    testing::writeNativeFile(folder.native("blocker"), "a file where a folder should be");
    const DataHome home(folder.native("blocker"));
    RecordingOpener opener;
    showHelpFile(opener, bytesOfText("page"));
    EXPECT_FALSE(fileExists(helpFilePath()));
    EXPECT_EQ(opener.requests.size(), 1U);
}

TEST(CreateFolderPath, MakesEveryMissingLevel) {
    TempFolder folder;
    EXPECT_TRUE(createFolderPath(folder.text() + "\\a\\" + GBK_TEXT("宝贝") + "\\c\\"));
    EXPECT_TRUE(testing::nativeExists(folder.native("a/宝贝/c")));
    EXPECT_TRUE(createFolderPath(folder.text() + "\\a"));  // existing levels are harmless
}

}  // namespace
}  // namespace lansong
