// 安装浏览器扩展…: the guide names the browsers whose profiles are here (every one when none
// is), the folder the Chromium family loads and the .xpi Firefox takes, and the path it puts on
// the clipboard is the one the user pastes first.
#include "model/browser_extension_guide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "model/menu_actions.h"
#include "model/recording_opener.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

bool holds(const Text& text, const std::string& part) {
    return utf8OfText(text).find(part) != std::string::npos;
}

TEST(BrowserExtensionGuideTest, FindsTheBrowsersByTheirProfiles) {
    const testing::TempFolder home;
    const testing::EnvironmentOverride homeVariable("HOME", home.path().c_str());
    const testing::EnvironmentOverride config("XDG_CONFIG_HOME", home.native(".config").c_str());
    EXPECT_EQ(browsersFound(), std::vector<Browser>{});

    ASSERT_TRUE(testing::makeNativeFolder(home.native(".config/microsoft-edge")));
    ASSERT_TRUE(testing::makeNativeFolder(home.native(".mozilla/firefox")));
    EXPECT_EQ(browsersFound(), (std::vector<Browser>{Browser::edge, Browser::firefox}));
}

TEST(BrowserExtensionGuideTest, SaysHowForEachBrowserWithThePathsToPaste) {
    const std::string shipped = "/usr/share/lansong";
    const std::string folder = shipped + "/browser-extension";
    const std::string xpi = shipped + "/lansong-browser-extension.xpi";

    const ExtensionGuide chromeAndFirefox =
        browserExtensionGuide(shipped, {Browser::chrome, Browser::firefox});
    for (const std::string& part :
         {std::string("chrome://extensions"), std::string("加载已解压的扩展程序"), folder,
          std::string("about:debugging"), xpi, std::string("采集模式")}) {
        EXPECT_TRUE(holds(chromeAndFirefox.message, part)) << part;
    }
    EXPECT_FALSE(holds(chromeAndFirefox.message, "edge://"));
    EXPECT_EQ(utf8OfText(chromeAndFirefox.pathToPaste), folder);

    const ExtensionGuide firefoxOnly = browserExtensionGuide(shipped, {Browser::firefox});
    EXPECT_FALSE(holds(firefoxOnly.message, "chrome://"));
    EXPECT_EQ(utf8OfText(firefoxOnly.pathToPaste), xpi);

    const ExtensionGuide none = browserExtensionGuide(shipped, {});
    for (const char* part : {"Chrome：", "Edge：", "Chromium：", "Firefox："}) {
        EXPECT_TRUE(holds(none.message, part)) << part;
    }
}

TEST(BrowserExtensionGuideTest, TheMenuEntryShowsIt) {
    testing::RecordingOpener opener;
    const testing::TestClock clock;
    MenuActions actions(opener, clock, Bytes(), nullptr);
    int shown = 0;
    actions.setExtensionGuide([&shown] { ++shown; });
    actions.run(MenuCommand::installBrowserExtension);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(opener.requests.empty());
}

}  // namespace
}  // namespace lansong
