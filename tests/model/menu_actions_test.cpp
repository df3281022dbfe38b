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
#include "model/browser_login_setting.h"
#include "model/desktop_settings.h"
#include "model/recording_opener.h"
#include "model/settings.h"
#include "support/temp_folder.h"
#include "support/test_maker_addresses.h"

namespace lansong {
namespace {

using testing::RecordingOpener;
using testing::TempFolder;
using testing::testMakerAddresses;

// The form in which RecordingOpener notes a page; a file that is opened is noted with "open " in
// front instead.
std::string address(const Text& page) {
    return "address " + utf8OfText(page);
}

// Points one of the program's folders at a folder of the test for its lifetime.
class FolderVariable {
public:
    // The old value is copied into a string at once, because the pointer from getenv may no longer
    // hold once the variable is changed. The name is kept as a bare pointer, so it must outlive
    // the object; the callers pass constants.
    FolderVariable(const char* name, const std::string& path) : name_(name) {
        if (const char* old = std::getenv(name_)) old_ = old;
        set(path.c_str());
    }
    // Puts back what was there before. A variable that was not set is removed again instead of
    // being left empty, so later tests in the same process see the environment they started with.
    ~FolderVariable() {
        if (old_) {
            set(old_->c_str());
        } else {
            set(nullptr);
        }
    }
    // A copy would restore the variable a second time, and the first of the two to go would end
    // the redirection too early.
    FolderVariable(const FolderVariable&) = delete;
    FolderVariable& operator=(const FolderVariable&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        // An empty value takes the variable away.
        ::_putenv_s(name_, value != nullptr ? value : "");
#else
        if (value != nullptr) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
#endif
    }

    const char* name_;
    // Empty optional means the variable was not set, which is different from one that was set to
    // an empty string.
    std::optional<std::string> old_;
};

#ifdef _WIN32
constexpr const char* kDataVariable = "LOCALAPPDATA";
constexpr const char* kConfigVariable = "APPDATA";
#else
constexpr const char* kDataVariable = "XDG_DATA_HOME";
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
#endif

// The data folder where the help page goes, and a settings folder of its own.
class DataHome {
public:
    // The test names only the data folder. The settings go to a separate temporary folder, so the
    // user's own settings are neither read nor changed.
    explicit DataHome(const std::string& path) : data_(kDataVariable, path) {}

private:
    FolderVariable data_;
    // Must stand before config_, whose initializer takes its path. Members go in reverse order, so
    // the variable is also put back before the folder object it points to is gone.
    TempFolder configFolder_;
    FolderVariable config_{kConfigVariable, configFolder_.path()};
};

std::vector<std::string> captionsOf(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> shown;
    for (const MenuEntry& entry : entries) {
        // A separator is shown as "-", so one list of strings checks the captions, their order and
        // the places of the separators together.
        shown.push_back(entry.separator ? "-" : utf8OfText(entry.caption));
    }
    return shown;
}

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
    // Only hour and minute differ between tests; the date and the 30 seconds are fixed.
    DateTime now() const override { return DateTime{2024, 5, 6, hour_, minute_, 30}; }

private:
    int hour_;
    int minute_;
};

const FixedHour kNoon{12, 0};

TEST(ContextMenu, HasItsEntriesInOrderLessThoseWithoutAnAddress) {
    const MakerAddresses all = testMakerAddresses();
    MakerAddresses siteOnly;
    siteOnly.site = all.site;
    MakerAddresses shopOnly;
    shopOnly.shop = all.shop;
    const struct {
        const char* name;
        MakerAddresses addresses;
        std::vector<std::string> expected;
    } cases[] = {
        {"all",
         all,
         {"打开作者淘宝店", "收藏作者淘宝店", "收藏客服淘宝店", "-", "打开官方网站", "下载新版本",
          settings::promotedCaption, "-", "继续未完成的任务…", "-", "使用浏览器的登录信息…",
          "主图视频…", "遇到登录或验证时…", "浏览器标识（User-Agent）…", "-", "安装浏览器扩展…",
          "使用帮助", "关闭程序"}},
        // A default build: no separator is left alone at the top.
        {"none",
         MakerAddresses(),
         {"继续未完成的任务…", "-", "使用浏览器的登录信息…", "主图视频…", "遇到登录或验证时…",
          "浏览器标识（User-Agent）…", "-", "安装浏览器扩展…", "使用帮助", "关闭程序"}},
        {"site only",
         siteOnly,
         {"打开官方网站", "-", "继续未完成的任务…", "-", "使用浏览器的登录信息…", "主图视频…",
          "遇到登录或验证时…", "浏览器标识（User-Agent）…", "-", "安装浏览器扩展…", "使用帮助",
          "关闭程序"}},
        {"shop only",
         shopOnly,
         {"打开作者淘宝店", "-", "继续未完成的任务…", "-", "使用浏览器的登录信息…", "主图视频…",
          "遇到登录或验证时…", "浏览器标识（User-Agent）…", "-", "安装浏览器扩展…", "使用帮助",
          "关闭程序"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(captionsOf(contextMenuEntries(c.addresses)), c.expected) << c.name;
        RecordingOpener opener;
        EXPECT_EQ(
            captionsOf(MenuActions(opener, kNoon, Bytes(), nullptr, c.addresses).menuEntries()),
            c.expected)
            << c.name;
    }
    EXPECT_EQ(utf8OfText(contextMenuTitle()), "右键菜单");
}

// The entry lets the user pick a browser, the saved one marked; the pick is kept in the settings
// and a cancel changes nothing.
TEST(ContextMenu, TheBrowserLoginEntrySavesThePick) {
    const TempFolder data;
    const DataHome home(data.path());
    RecordingOpener opener;
    MenuActions actions(opener, kNoon, Bytes(), nullptr, testMakerAddresses());
    std::vector<std::size_t> shownCurrent;
    std::optional<std::size_t> answer = 1;  // Firefox
    actions.setPicker(
        [&](const Text&, const Text&, const std::vector<Text>& captions, std::size_t current) {
            EXPECT_EQ(utf8OfText(captions.at(0)), "不使用");
            EXPECT_EQ(utf8OfText(captions.at(1)), "Firefox");
        // Each browser whose profiles are kept in a known place here: on Windows the
        // Chinese ones too.
#ifdef _WIN32
            EXPECT_EQ(captions.size(), 9u);
            EXPECT_EQ(utf8OfText(captions.at(6)), "360极速浏览器");
#else
            EXPECT_EQ(captions.size(), 5u);
#endif
            shownCurrent.push_back(current);
            return answer;
        });

    actions.run(MenuCommand::chooseBrowserLogin);
    ASSERT_TRUE(savedBrowserLogin().has_value());
    EXPECT_EQ(browserName(savedBrowserLogin()->browser), "firefox");

    answer = std::nullopt;  // cancelled
    actions.run(MenuCommand::chooseBrowserLogin);
    EXPECT_EQ(browserName(savedBrowserLogin()->browser), "firefox");

    answer = 0;  // none
    actions.run(MenuCommand::chooseBrowserLogin);
    EXPECT_FALSE(savedBrowserLogin().has_value());
    EXPECT_EQ(shownCurrent, (std::vector<std::size_t>{0, 1, 1}));
    EXPECT_TRUE(opener.requests.empty());
}

// The jobs' settings: each entry shows the saved choice and keeps the pick; a cancel changes
// nothing; an agent of the user's own is asked for, and one that can't be sent is refused with
// a message and not kept.
TEST(ContextMenu, TheJobSettingsEntriesKeepThePick) {
    const TempFolder data;
    const DataHome home(data.path());
    RecordingOpener opener;
    MenuActions actions(opener, kNoon, Bytes(), nullptr, testMakerAddresses());
    std::vector<std::size_t> shown;
    std::optional<std::size_t> pick;
    actions.setPicker([&](const Text&, const Text&, const std::vector<Text>&, std::size_t current) {
        shown.push_back(current);
        return pick;
    });
    std::optional<std::string> typed;
    std::vector<std::string> offered, told;
    actions.setTextAsker([&](const Text&, const Text&, const Text& current) {
        offered.push_back(utf8OfText(current));
        return typed ? std::optional<Text>(textOfUtf8(*typed)) : std::nullopt;
    });
    actions.setTeller([&](const Text& message) { told.push_back(utf8OfText(message)); });

    const struct {
        MenuCommand entry;
        std::optional<std::size_t> pick;
        std::optional<std::string> typed;
        bool video, keepGoing;
        std::string agent;
    } steps[] = {
        {MenuCommand::chooseVideo, 1, {}, false, false, ""},
        {MenuCommand::chooseVideo, std::nullopt, {}, false, false, ""},
        {MenuCommand::chooseAtWall, 1, {}, false, true, ""},
        {MenuCommand::chooseUserAgent, 2, " ShopBrowser/3.0 ", false, true, "ShopBrowser/3.0"},
        {MenuCommand::chooseUserAgent, 2, "A\r\nX-Injected: 1", false, true, "ShopBrowser/3.0"},
        {MenuCommand::chooseUserAgent, 2, std::nullopt, false, true, "ShopBrowser/3.0"},
        {MenuCommand::chooseUserAgent, 1, {}, false, true, "browser"},
        {MenuCommand::chooseUserAgent, 2, "", false, true, ""},
        {MenuCommand::chooseAtWall, 0, {}, false, false, ""},
        {MenuCommand::chooseVideo, 0, {}, true, false, ""},
    };
    for (const auto& step : steps) {
        pick = step.pick;
        typed = step.typed;
        actions.run(step.entry);
        const DesktopSettings saved = loadDesktopSettings();
        EXPECT_EQ(saved.video, step.video);
        EXPECT_EQ(saved.keepGoing, step.keepGoing);
        EXPECT_EQ(saved.userAgent, step.agent);
    }
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1, 0, 0, 2, 2, 2, 1, 1, 1}));
    // The agent kept is given to edit; "browser" is none of the user's own.
    EXPECT_EQ(offered, (std::vector<std::string>{"", "ShopBrowser/3.0", "ShopBrowser/3.0", ""}));
    // The refused agent, and the login browser's with no browser chosen.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("1到1024个"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("使用浏览器的登录信息…"), std::string::npos) << told[1];
    EXPECT_TRUE(opener.requests.empty());
}

TEST(ContextMenu, EachAddressEntryOpensItsPage) {
    RecordingOpener opener;
    int closes = 0;
    const MakerAddresses pages = testMakerAddresses();
    MenuActions actions(
        opener, kNoon, Bytes(), [&closes] { ++closes; }, pages);
    for (const MenuEntry& entry : actions.menuEntries()) {
        // Help is left out because it would write the page and add an "open" request. The entries
        // for the unfinished job and the browser login do run, with no picker set, and add no
        // request; the entry that closes the program calls the callback once.
        if (!entry.separator && entry.command != MenuCommand::showHelp) actions.run(entry.command);
    }
    actions.openShopFavourites();  // a click on counterLabel
    // The first six come in menu order. The seventh is the counter label, which opens the same
    // page as the second entry.
    const std::vector<std::string> expected = {
        address(pages.shop),
        address(pages.shopFavourite),
        address(pages.serviceShopFavourite),
        address(pages.site),
        address(pages.download),
        address(pages.promoted),
        address(pages.shopFavourite),
    };
    EXPECT_EQ(opener.requests, expected);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(actions.servicePictureClickable());
    EXPECT_TRUE(actions.counterClickable());
    EXPECT_EQ(actions.linkAddress(Control::shopFavouriteLink), pages.shopFavouriteLink);
    EXPECT_EQ(actions.linkAddress(Control::serviceChatLink2), pages.serviceChat2);
}

TEST(ContextMenu, WithoutAddressesNothingOpensAndNothingIsClickable) {
    RecordingOpener opener;
    int closes = 0;
    MenuActions actions(
        opener, kNoon, Bytes(), [&closes] { ++closes; }, MakerAddresses());
    // These commands have no entry in the menu without addresses. They are run directly to show
    // that the command itself checks for the empty address and does not hand it to the opener.
    for (MenuCommand command :
         {MenuCommand::openShop, MenuCommand::favouriteShop, MenuCommand::favouriteServiceShop,
          MenuCommand::openSite, MenuCommand::downloadNewVersion,
          MenuCommand::openPromotedProgram}) {
        actions.run(command);
    }
    actions.openShopFavourites();
    actions.openServiceChat();
    EXPECT_EQ(opener.requests, std::vector<std::string>());
    EXPECT_FALSE(actions.servicePictureClickable());
    EXPECT_FALSE(actions.counterClickable());
    for (Control link :
         {Control::serviceChatLink1, Control::serviceChatLink2, Control::shopFavouriteLink}) {
        EXPECT_EQ(actions.linkAddress(link), Text());
    }
    // Closing needs no address and so still works.
    actions.run(MenuCommand::closeProgram);
    EXPECT_EQ(closes, 1);
}

TEST(ServiceChat, OfficeHoursGoToServiceOneAndTheRestToServiceTwo) {
    const MakerAddresses pages = testMakerAddresses();
    const struct {
        int hour;
        int minute;
        Text chat;
    } cases[] = {
        {0, 0, pages.serviceChat2},   {8, 59, pages.serviceChat2},  {9, 0, pages.serviceChat1},
        {12, 30, pages.serviceChat1}, {17, 59, pages.serviceChat1}, {18, 0, pages.serviceChat2},
        {23, 59, pages.serviceChat2},
    };
    for (const auto& c : cases) {
        const FixedHour clock(c.hour, c.minute);
        RecordingOpener opener;
        MenuActions actions(opener, clock, Bytes(), nullptr, pages);
        actions.openServiceChat();
        EXPECT_EQ(opener.requests, std::vector<std::string>{address(c.chat)})
            << c.hour << ":" << c.minute;
    }
    // Only the office-hours chat set: the picture still answers, and at night opens nothing.
    MakerAddresses dayOnly;
    dayOnly.serviceChat1 = pages.serviceChat1;
    RecordingOpener opener;
    const FixedHour night(22, 0);
    MenuActions actions(opener, night, Bytes(), nullptr, dayOnly);
    EXPECT_TRUE(actions.servicePictureClickable());
    actions.openServiceChat();
    EXPECT_EQ(opener.requests, std::vector<std::string>());
}

TEST(HelpFile, IsWrittenOnceIntoANewDataFolderAndOpenedEachTime) {
    TempFolder folder;
    // data/share does not exist yet, so writing the page has to create the missing folders first.
    const DataHome home(folder.native("data/share"));
    const Text path = helpFilePath();
    EXPECT_EQ(nativePath(path), systemForm(folder.native("data/share/lansong/lsjc7_help.html")));

    RecordingOpener opener;
    // Writes the page and also records the program's version in the settings. The second call
    // below finds that version and keeps the page, which works only because both calls run under
    // the same DataHome.
    showHelpFile(opener, bytesOfText("<html>first</html>"));
    EXPECT_EQ(testing::readNativeFile(folder.native("data/share/lansong/lsjc7_help.html")),
              "<html>first</html>");

    // A page this version wrote is not written again, even when the program carries another.
    MenuActions actions(opener, kNoon, bytesOfText("<html>second</html>"), nullptr);
    actions.showHelp();
    EXPECT_EQ(testing::readNativeFile(folder.native("data/share/lansong/lsjc7_help.html")),
              "<html>first</html>");
    const std::string open = "open " + utf8OfText(path);
    // Both calls open the page, the one that wrote it and the one that left it alone.
    EXPECT_EQ(opener.requests, (std::vector<std::string>{open, open}));
}

TEST(HelpFile, IsRewrittenWhenAnotherVersionWroteIt) {
    TempFolder folder;
    const DataHome home(folder.native("data"));
    const std::string page = folder.native("data/lansong/lsjc7_help.html");
    RecordingOpener opener;
    // A page left by an older version, which kept no version or another one.
    for (const char* earlier : {"", "7.0"}) {
        testing::makeNativeFolder(folder.native("data/lansong"));
        testing::writeNativeFile(page, "<html>old</html>");
        DesktopSettings settings;
        settings.helpPageVersion = earlier;
        ASSERT_TRUE(saveDesktopSettings(settings));
        showHelpFile(opener, bytesOfText("<html>new</html>"));
        EXPECT_EQ(testing::readNativeFile(page), "<html>new</html>") << earlier;
        // The current version must be saved with the new page; without it the page would be
        // written again at each opening.
        EXPECT_EQ(loadDesktopSettings().helpPageVersion, settings::version);
    }
}

TEST(HelpFile, IsStillOpenedWhenItCanNotBeWritten) {
    TempFolder folder;
    // A plain file stands where the data folder should be, so no folder can be created below it
    // and the write has to fail. The opener must still get its one request.
    testing::writeNativeFile(folder.native("blocker"), "a file where a folder should be");
    const DataHome home(folder.native("blocker"));
    RecordingOpener opener;
    showHelpFile(opener, bytesOfText("page"));
    EXPECT_FALSE(fileExists(helpFilePath()));
    EXPECT_EQ(opener.requests.size(), 1U);
}

TEST(CreateFolderPath, MakesEveryMissingLevel) {
    TempFolder folder;
    // The path uses backslashes and a GBK name, and the check below looks for the same folders by
    // their native path. The backslash at the end adds no further level.
    EXPECT_TRUE(createFolderPath(folder.text() + "\\a\\" + GBK_TEXT("宝贝") + "\\c\\"));
    EXPECT_TRUE(testing::nativeExists(folder.native("a/宝贝/c")));
    EXPECT_TRUE(createFolderPath(folder.text() + "\\a"));  // existing levels are harmless
}

}  // namespace
}  // namespace lansong
