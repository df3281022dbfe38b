// The browser extension in Debian's Chromium, headless (over the DevTools protocol on a pipe),
// with a fresh profile in the throwaway home's own Chromium folder, where `make install`
// registered the host:
// - with 采集模式 set in its options, opening an item page leaves the item's tree in the running
//   window's save folder, the button's badge saying so, and opening it again sends nothing more;
// - the toolbar button on an item page hands over the page as shown, on a list page its item
//   addresses, each once, in page order;
// - without the host, the button says so and opens the page that says what to do;
// - another extension that the host's registration lets in is refused by the host itself.
// Skipped where Chromium is not installed.
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "extension_in_browser.h"
#include "model/settings.h"

namespace lansong::testing {
namespace {

class ChromiumExtensionTest : public ExtensionInBrowserTest {
protected:
    void SetUp() override {
        browser_ = programOnPath({"chromium", "chromium-browser"});
        if (browser_.empty()) GTEST_SKIP() << "chromium is not installed";
        ExtensionInBrowserTest::SetUp();
    }

    std::unique_ptr<ChromiumDriver> startChromium(const std::vector<std::string>& extensions) {
        std::string load = "--load-extension=";
        for (std::size_t i = 0; i < extensions.size(); ++i)
            load += (i > 0 ? "," : "") + extensions[i];
        std::vector<std::string> command = {
            browser_, "--headless=new", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--enable-unsafe-extension-debugging", "--proxy-server=127.0.0.1:9",
            // The user's own folder of the browser: the host is registered there.
            "--user-data-dir=" + home.native(".config/chromium"), load};
        if (::geteuid() == 0) command.push_back("--no-sandbox");
        auto chromium = std::make_unique<ChromiumDriver>(command, environment_,
                                                         home.native("logs/chromium.log"));
        EXPECT_TRUE(chromium->started());
        return chromium;
    }

    // A tab showing `address`, its page's target id.
    static std::string openTab(ChromiumDriver& chromium, const std::string& address) {
        const Json created = chromium.call("Target.createTarget", {{"url", address}});
        return created.is_object() ? created.value("targetId", "") : "";
    }

    // The tab that holds the page `page` (what a button is pressed on).
    static std::string tabOf(ChromiumDriver& chromium, const std::string& page) {
        const Json all =
            chromium.call("Target.getTargets", {{"filter", Json::array({Json::object()})}});
        std::string url;
        for (const Json& target : all.value("targetInfos", Json::array())) {
            if (target.value("targetId", "") == page) url = target.value("url", "");
        }
        for (const Json& target : all.value("targetInfos", Json::array())) {
            if (target.value("type", "") == "tab" && target.value("url", "") == url) {
                return target.value("targetId", "");
            }
        }
        return {};
    }

    // Opens `address` in a tab and, once its scripts had time to fill the page, presses the
    // toolbar button of the extension `id` on it.
    static void pressButtonOn(ChromiumDriver& chromium, const std::string& address,
                              const std::string& id) {
        const std::string tab = openTab(chromium, address);
        ASSERT_FALSE(tab.empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const Json clicked = chromium.call("Extensions.triggerAction",
                                           {{"id", id}, {"targetId", tabOf(chromium, tab)}});
        ASSERT_TRUE(clicked.is_object() && !clicked.contains("error")) << clicked.dump();
    }

    // The options page of the extension, loaded, as a session to evaluate in.
    static std::string optionsPage(ChromiumDriver& chromium, const std::string& id) {
        const std::string target = openTab(chromium, "chrome-extension://" + id + "/options.html");
        const std::string session = target.empty() ? "" : chromium.attach(target);
        const bool loaded = !session.empty() && waitUntil([&] {
            return chromium.evaluate(session,
                                     "document.readyState === 'complete' && "
                                     "document.getElementById('collectMode') !== null") ==
                   Json(true);
        });
        return loaded ? session : "";
    }

    // The badge and title of the extension's button on the tab showing `address`.
    static Json buttonOn(ChromiumDriver& chromium, const std::string& session,
                         const std::string& address) {
        return chromium.evaluate(
            session,
            "chrome.tabs.query({}).then(async (tabs) => {"
            "const tab = tabs.find((t) => t.url === '" +
                address +
                "'); if (!tab) return null;"
                "return {text: await chrome.action.getBadgeText({tabId: tab.id}),"
                "title: await chrome.action.getTitle({tabId: tab.id})}; })");
    }

    std::string browser_;
};

TEST_F(ChromiumExtensionTest, TheExtensionsIdIsTheOneItsKeyGives) {
    std::ifstream file(std::string(LANSONG_EXTENSION_SOURCE) + "/manifest.json");
    const Json manifest = Json::parse(file);
    const std::string key = manifest["key"];
    std::vector<unsigned char> der(key.size());
    const int length =
        EVP_DecodeBlock(der.data(), reinterpret_cast<const unsigned char*>(key.data()),
                        static_cast<int>(key.size()));
    ASSERT_GT(length, 0);
    // EVP_DecodeBlock counts the padding's bytes too.
    der.resize(static_cast<std::size_t>(length) - (key.size() - key.find_last_not_of('=') - 1));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(der.data(), der.size(), digest, &digestLength, EVP_sha256(), nullptr);
    std::string id;
    for (int i = 0; i < 16; ++i) {
        id += static_cast<char>('a' + (digest[i] >> 4));
        id += static_cast<char>('a' + (digest[i] & 0xF));
    }
    EXPECT_EQ(id, kExtensionId);
    EXPECT_EQ(manifest["browser_specific_settings"]["gecko"]["id"], kFirefoxId);
    EXPECT_EQ(manifest["version"], settings::version);
}

TEST_F(ChromiumExtensionTest, WithCollectModeOnOpeningAnItemPageRunsItInTheWindow) {
    startWindow();
    auto chromium = startChromium({LOOPBACK_EXTENSION});
    const std::string options = optionsPage(*chromium, kExtensionId);
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(chromium->evaluate(options,
                                 "document.getElementById('collectMode').click();"
                                 "new Promise((done) => setTimeout(done, 200)).then(() =>"
                                 "chrome.storage.local.get('collectMode'))"),
              (Json{{"collectMode", true}}));

    const std::string item = url("/item.htm?id=738001");
    ASSERT_FALSE(openTab(*chromium, item).empty());

    expectTheItemsTreeInTheSaveFolder();
    Json button;
    EXPECT_TRUE(waitUntil([&] {
        button = buttonOn(*chromium, options, item);
        return button.is_object() && button["text"] == "已发";
    })) << button.dump();
    // Opened again, the item is not sent again.
    ASSERT_FALSE(openTab(*chromium, item).empty());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_LE(savedPages().size(), 1u);
    EXPECT_EQ(listNativeFolder(home.native("save")).size(), 1u);
}

TEST_F(ChromiumExtensionTest, TheButtonOnAnItemPageHandsOverThePageAsShown) {
    RecordingWindow window(socketPath());
    auto chromium = startChromium({LOOPBACK_EXTENSION});
    const std::string item = url("/item.htm?id=738001");
    ASSERT_NO_FATAL_FAILURE(pressButtonOn(*chromium, item, kExtensionId));

    const std::vector<std::string> lines = window.lines();
    ASSERT_EQ(lines.size(), 1u);
    expectThePageAsShownIn(lines[0]);
    EXPECT_EQ(savedPages().size(), 1u);
}

TEST_F(ChromiumExtensionTest, TheButtonOnAListPageSendsItsItemAddressesOnceInPageOrder) {
    RecordingWindow window(socketPath());
    auto chromium = startChromium({LOOPBACK_EXTENSION});
    const std::string list = url("/list.html");
    ASSERT_NO_FATAL_FAILURE(pressButtonOn(*chromium, list, kExtensionId));

    EXPECT_EQ(window.lines(), listPageItems(host_));
    const std::string options = optionsPage(*chromium, kExtensionId);
    Json button;
    EXPECT_TRUE(waitUntil([&] {
        button = buttonOn(*chromium, options, list);
        return button.is_object() && button["text"] == "排队";
    })) << button.dump();
}

// Without lansong on the computer, the button says so and a click opens the page that says
// how to install it.
TEST_F(ChromiumExtensionTest, WithoutTheHostTheButtonSaysWhatToDo) {
    std::filesystem::remove(
        home.native(".config/chromium/NativeMessagingHosts/" LANSONG_NATIVE_HOST_NAME ".json"));
    auto chromium = startChromium({LOOPBACK_EXTENSION});
    const std::string item = url("/item.htm?id=738001");
    ASSERT_NO_FATAL_FAILURE(pressButtonOn(*chromium, item, kExtensionId));

    const std::string help = "chrome-extension://" + kExtensionId + "/not_installed.html";
    EXPECT_TRUE(waitUntil([&] {
        const Json all = chromium->call("Target.getTargets");
        for (const Json& target : all.value("targetInfos", Json::array())) {
            if (target.value("url", "") == help) return true;
        }
        return false;
    })) << "no page says how to install lansong";
    const std::string options = optionsPage(*chromium, kExtensionId);
    const Json button = buttonOn(*chromium, options, item);
    EXPECT_EQ(button.value("text", ""), "失败") << button.dump();
    EXPECT_NE(button.value("title", "").find("没有装好岚松采集器"), std::string::npos)
        << button.dump();
    EXPECT_EQ(savedPages(), std::vector<std::string>{});
}

TEST_F(ChromiumExtensionTest, AnotherExtensionIsRefusedByTheHostEvenWhereTheBrowserLetsItIn) {
    // A copy without the key: Chromium gives it an id of its own.
    const std::string other = home.native("other-extension");
    std::filesystem::copy(LOOPBACK_EXTENSION, other, std::filesystem::copy_options::recursive);
    std::ifstream file(other + "/manifest.json");
    Json manifest = Json::parse(file);
    file.close();
    manifest.erase("key");
    manifest["name"] = "另一个扩展";
    std::ofstream(other + "/manifest.json") << manifest.dump();
    RecordingWindow window(socketPath());
    auto chromium = startChromium({LOOPBACK_EXTENSION, other});
    std::string otherId;
    ASSERT_TRUE(waitUntil([&] {
        const Json all = chromium->call("Extensions.getExtensions");
        for (const Json& extension : all.value("extensions", Json::array())) {
            if (extension["name"] == "另一个扩展") otherId = extension["id"];
        }
        return !otherId.empty();
    }));
    ASSERT_NE(otherId, kExtensionId);
    // The host's registration made to let the other in as well.
    const std::string registration =
        home.native(".config/chromium/NativeMessagingHosts/" LANSONG_NATIVE_HOST_NAME ".json");
    std::ifstream registered(registration);
    Json hostManifest = Json::parse(registered);
    registered.close();
    hostManifest["allowed_origins"].push_back("chrome-extension://" + otherId + "/");
    std::ofstream(registration) << hostManifest.dump();

    const std::string item = url("/item.htm?id=738001");
    ASSERT_NO_FATAL_FAILURE(pressButtonOn(*chromium, item, otherId));

    const std::string options = optionsPage(*chromium, otherId);
    Json button;
    EXPECT_TRUE(waitUntil([&] {
        button = buttonOn(*chromium, options, item);
        return button.is_object() && button["text"] == "失败";
    })) << button.dump();
    EXPECT_NE(button.value("title", "").find("只接受它自己的浏览器扩展"), std::string::npos)
        << button.dump();
    EXPECT_EQ(savedPages(), std::vector<std::string>{});
    EXPECT_EQ(window.lines(std::chrono::seconds(2)), std::vector<std::string>{});
}

}  // namespace
}  // namespace lansong::testing
