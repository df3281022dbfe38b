// The browser extension in Debian's Firefox ESR, headless (over Marionette), installed in a fresh
// profile, with the host registered in the throwaway home by `make install`:
// - with 采集模式 set in its options and no window open, opening an item page starts the window
//   through the host and leaves the item's tree in its save folder;
// - the toolbar button on a list page sends its item addresses, each once, in page order.
// Skipped where Firefox is not installed.
#include <fstream>
#include <thread>

#include "extension_in_browser.h"

namespace lansong::testing {
namespace {

const std::string kFirefoxUuid = "4b1ec6a6-3b06-4a86-a6ee-7d3c1a000001";

class FirefoxExtensionTest : public ExtensionInBrowserTest {
protected:
    void SetUp() override {
        browser_ = programOnPath({"firefox-esr", "firefox"});
        if (browser_.empty()) GTEST_SKIP() << "firefox is not installed";
        ExtensionInBrowserTest::SetUp();
    }

    std::unique_ptr<MarionetteDriver> startFirefox() {
        const std::string profile = home.native("firefox-profile");
        EXPECT_TRUE(makeNativeFolder(profile));
        const int port = freeLoopbackPort();
        // Every address off the loopback goes to a port where nothing listens.
        std::ofstream(profile + "/user.js")
            << "user_pref(\"marionette.port\", " << port << ");\n"
            << "user_pref(\"network.proxy.type\", 1);\n"
               "user_pref(\"network.proxy.http\", \"127.0.0.1\");\n"
               "user_pref(\"network.proxy.http_port\", 9);\n"
               "user_pref(\"network.proxy.ssl\", \"127.0.0.1\");\n"
               "user_pref(\"network.proxy.ssl_port\", 9);\n"
               "user_pref(\"network.proxy.allow_hijacking_localhost\", false);\n"
               "user_pref(\"app.update.enabled\", false);\n"
               "user_pref(\"app.normandy.enabled\", false);\n"
               "user_pref(\"toolkit.telemetry.enabled\", false);\n"
               "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
               "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
               "user_pref(\"devtools.console.stdout.chrome\", true);\n"
               "user_pref(\"extensions.webextensions.uuids\", \"{\\\""
            << kFirefoxId << "\\\":\\\"" << kFirefoxUuid << "\\\"}\");\n";
        auto firefox = std::make_unique<MarionetteDriver>(
            std::vector<std::string>{browser_, "--headless", "--no-remote", "--profile", profile,
                                     "--marionette", "-remote-allow-system-access", "about:blank"},
            environment_, home.native("logs/firefox.log"), port);
        EXPECT_TRUE(firefox->connected());
        const Json installed =
            firefox->call("Addon:Install", {{"path", LOOPBACK_XPI}, {"temporary", true}});
        EXPECT_EQ(installed.value("value", ""), kFirefoxId) << installed.dump();
        return firefox;
    }

    // Opens `address` in a new tab of the browser's window and makes it the current one.
    static void openTab(MarionetteDriver& firefox, const std::string& address) {
        firefox.call("Marionette:SetContext", {{"value", "chrome"}});
        firefox.call("WebDriver:ExecuteScript",
                     {{"script",
                       "gBrowser.selectedTab = gBrowser.addTab(arguments[0], {triggeringPrincipal: "
                       "Services.scriptSecurityManager.getSystemPrincipal()});"},
                      {"args", {address}}});
        firefox.call("Marionette:SetContext", {{"value", "content"}});
        const Json handles = firefox.call("WebDriver:GetWindowHandles");
        if (handles.is_array() && !handles.empty()) {
            firefox.call("WebDriver:SwitchToWindow", {{"handle", handles.back()}});
        }
    }

    std::string browser_;
};

TEST_F(FirefoxExtensionTest, WithCollectModeOnOpeningAnItemPageStartsTheWindowAndRunsIt) {
    auto firefox = startFirefox();
    openTab(*firefox, "moz-extension://" + kFirefoxUuid + "/options.html");
    const Json ready = {{"value", true}};
    ASSERT_TRUE(waitUntil([&] {
        return firefox->call("WebDriver:ExecuteScript",
                             {{"script", "return document.readyState === 'complete';"},
                              {"args", Json::array()}}) == ready;
    }));
    EXPECT_EQ(firefox->call("WebDriver:ExecuteScript",
                            {{"script",
                              "const box = document.getElementById('collectMode');"
                              "box.click(); return box.checked;"},
                             {"args", Json::array()}}),
              ready);
    // Stored once the page says so.
    EXPECT_TRUE(waitUntil([&] {
        return firefox->call("WebDriver:ExecuteScript",
                             {{"script", "return document.getElementById('saved').textContent;"},
                              {"args", Json::array()}}) == Json{{"value", "已打开"}};
    }));

    // No window runs: the host starts one and hands it the page once it listens.
    ASSERT_TRUE(windowsOfThisHome().empty());
    openTab(*firefox, url("/item.htm?id=738001"));

    expectTheItemsTreeInTheSaveFolder();
    EXPECT_EQ(windowsOfThisHome().size(), 1u);
}

TEST_F(FirefoxExtensionTest, TheButtonOnAListPageSendsItsItemAddressesOnceInPageOrder) {
    RecordingWindow window(socketPath());
    auto firefox = startFirefox();
    openTab(*firefox, url("/list.html"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The toolbar button, pressed as the user presses it.
    firefox->call("Marionette:SetContext", {{"value", "chrome"}});
    const Json pressed = firefox->call(
        "WebDriver:ExecuteScript",
        {{"script",
          "const {ExtensionParent} = ChromeUtils.importESModule("
          "'resource://gre/modules/ExtensionParent.sys.mjs');"
          "const extension = ExtensionParent.GlobalManager.getExtension(arguments[0]);"
          "ExtensionParent.apiManager.global.browserActionFor(extension).triggerAction(window);"
          "return true;"},
         {"args", {kFirefoxId}}});
    EXPECT_EQ(pressed, (Json{{"value", true}})) << pressed.dump();

    EXPECT_EQ(window.lines(), listPageItems(host_));
}

}  // namespace
}  // namespace lansong::testing
