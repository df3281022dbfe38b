// The browser extension in the real browsers of Debian: Chromium headless and Firefox ESR
// headless, each with a fresh profile in a throwaway home where `make install` put the programs
// and registered the host. The pages are loopback pages of today's shape whose pictures and
// description the page's own script puts in after 100 ms.
// - With 采集模式 on, opening an item page hands the page as it is shown to the window, which
//   runs it as a job in its save folder (Chromium: a window that runs; Firefox: none runs, and
//   the host starts one); the button's badge says so.
// - The toolbar button on a list page sends its item addresses, each once, in page order.
// - Another extension that the host's registration lets in is still refused by the host itself.
// - Without the host registered, the button says so and opens the page that says what to do.
// Skipped where a browser is not installed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser_drivers.h"
#include "foundation/mime_parts.h"
#include "model/instance_message.h"
#include "model/settings.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace lansong::testing {
namespace {

const std::string kExtensionId = LANSONG_CHROMIUM_EXTENSION_ID;
const std::string kFirefoxId = LANSONG_FIREFOX_EXTENSION_ID;
const std::string kFirefoxUuid = "4b1ec6a6-3b06-4a86-a6ee-7d3c1a000001";

std::string programOnPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const std::string& name : names) {
            if (::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
        }
    }
    return {};
}

// Today's shape: the data in its script, the gallery and the description put in by the page's
// script after 100 ms, as the sites' scripts do once the page has loaded.
std::string itemPage(const std::string& host) {
    const std::string data =
        "{\"loaderData\":{\"home\":{\"data\":{\"res\":{\"item\":{\"itemId\":\"738001\",\"title\":"
        "\"夏季新款连衣裙\",\"images\":[\"//" +
        host + "/img/i1/O1CN01a_!!0-item_pic.jpg\",\"//" + host +
        "/img/i2/O1CN01b_!!1.jpg_430x430q90.jpg\"],\"pcADescUrl\":\"//" + host +
        "/desc/738001\"},\"skuBase\":{\"props\":[{\"pid\":\"1627207\",\"name\":\"颜色分类\","
        "\"values\":[{\"vid\":\"28320\",\"name\":\"红色\",\"image\":\"//" +
        host + "/img/i3/O1CN01r_!!1.jpg\"}]}]},\"seller\":{\"sellerNick\":\"小店\"}}}}}}";
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>夏季新款连衣裙-淘宝网</title>"
           "</head><body><div id=\"gallery\"></div><div class=\"desc-root\"></div>"
           "<script>window.__ICE_APP_CONTEXT__=" +
           data +
           ";</script><script>setTimeout(function () {"
           "var g = document.getElementById('gallery');"
           "window.__ICE_APP_CONTEXT__.loaderData.home.data.res.item.images.forEach(function (a) {"
           "var i = document.createElement('img'); i.src = a; g.appendChild(i); });"
           "document.querySelector('.desc-root').innerHTML = '<p>面料舒适</p><img src=\"//" +
           host + "/img/d/A.jpg\"><img data-src=\"//" + host + "/img/d/B.jpg\" src=\"//" + host +
           "/img/blank.gif\">';"
           "}, 100);</script></body></html>";
}

// A shop's list: item links in the sites' forms, one twice, and links that are no item.
std::string listPage(const std::string& host) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>店铺宝贝</title></head><body>"
           "<a href=\"/about.html\">关于</a>"
           "<a href=\"http://" +
           host +
           "/item.htm?spm=a1z10.1&id=11\">一</a>"
           "<a href=\"https://item.taobao.com/item.htm?spm=a230r&id=12&ns=1\">二</a>"
           "<a href=\"http://" +
           host +
           "/item.htm?id=11\">一again</a>"
           "<a href=\"//detail.tmall.com/item.htm?id=13&skuId=5\">三</a>"
           "<a href=\"https://shop.taobao.com/\">店</a>"
           "<a href=\"https://detail.1688.com/offer/14.html?spm=b\">四</a>"
           "<a href=\"https://item.taobao.com/item.htm?id=abc\">not an item</a>"
           "<div id=\"later\"></div><script>setTimeout(function () {"
           "document.getElementById('later').innerHTML = "
           "'<a href=\"https://detail.tmall.com/item.htm?id=15\">五</a>'; }, 100);</script>"
           "</body></html>";
}

// Every file below `folder`, by its path there, with its size; the job's record aside.
std::vector<std::string> treeOf(const std::string& folder) {
    std::vector<std::string> tree;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file() || isJobRecord(entry.path())) continue;
        tree.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

// A port of the loopback that nothing listens on now.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

int modeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

class ExtensionInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = "127.0.0.1:" + std::to_string(server.port());
        server.serve("/item.htm", itemPage(host_), "text/html; charset=utf-8");
        server.serve("/list.html", listPage(host_), "text/html; charset=utf-8");
        for (const char* picture : {"/img/i1/O1CN01a_!!0-item_pic.jpg", "/img/i2/O1CN01b_!!1.jpg",
                                    "/img/i3/O1CN01r_!!1.jpg", "/img/d/A.jpg", "/img/d/B.jpg"}) {
            server.serve(picture, std::string("JPEG ") + picture, "image/jpeg");
        }
        // The description's own address answers nothing: the page as shown holds it.
        server.serve("/desc/738001", FixtureResponse{404, "text/plain", "gone", {}});

        for (const char* folder : {".config/lansong", ".local/share", "save", "logs"}) {
            ASSERT_TRUE(makeNativeFolder(home.native(folder)));
        }
        // A socket's path has room for a short folder and the title only.
        char runtime[] = "/tmp/lsr-XXXXXX";
        ASSERT_NE(::mkdtemp(runtime), nullptr);
        runtime_ = runtime;
        writeNativeFile(home.native(".config/lansong/settings.conf"),
                        "save_folder=" + home.native("save") + "\n");
        environment_ = {"HOME=" + home.path(),
                        "XDG_CONFIG_HOME=" + home.native(".config"),
                        "XDG_DATA_HOME=" + home.native(".local/share"),
                        "XDG_RUNTIME_DIR=" + runtime_,
                        "QT_QPA_PLATFORM=offscreen",
                        "MOZ_CRASHREPORTER_DISABLE=1"};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            const std::string name = variable.substr(0, variable.find('='));
            if (name == "PATH" || name == "LANG" || name == "LC_ALL" || name == "TMPDIR" ||
                name.rfind("ASAN_", 0) == 0 || name.rfind("UBSAN_", 0) == 0) {
                environment_.push_back(variable);
            }
        }
        // `make install` for this user, into the throwaway home.
        std::string command = "env";
        for (const std::string& variable : environment_) command += " '" + variable + "'";
        command += " '" CMAKE_COMMAND "' --install '" BUILD_FOLDER "' --prefix '" +
                   home.native(".local") + "' > '" + home.native("logs/install.log") + "' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << readNativeFile(home.native("logs/install.log"));
    }

    void TearDown() override {
        window_.reset();
        stopWindowsStartedByTheHost();
        if (!runtime_.empty()) std::filesystem::remove_all(runtime_);
        if (HasFailure()) {
            for (const std::string& log : listNativeFolder(home.native("logs"))) {
                std::cerr << "--- " << log << "\n"
                          << readNativeFile(home.native("logs/" + log)).substr(0, 20000) << "\n";
            }
        }
    }

    std::string url(const std::string& path) const { return server.url(path); }
    std::string installed(const std::string& path) const { return home.native(".local/" + path); }
    std::string socketPath() const { return runtime_ + "/" + settings::applicationTitle; }

    void startWindow() {
        window_ = std::make_unique<ChildProcess>(std::vector<std::string>{installed("bin/lansong")},
                                                 environment_, home.native("logs/window.log"));
        ASSERT_TRUE(waitUntil([this] {
            struct stat status {};
            return ::stat(socketPath().c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
        })) << "the window does not listen";
    }

    // The window the host started, by its program: the one installed in this home.
    std::vector<pid_t> windowsOfThisHome() const {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::error_code error;
            const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
            if (!error && exe == installed("bin/lansong")) {
                found.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
            }
        }
        return found;
    }
    void stopWindowsStartedByTheHost() {
        for (const pid_t pid : windowsOfThisHome()) ::kill(pid, SIGTERM);
        waitUntil([this] { return windowsOfThisHome().empty(); }, std::chrono::seconds(10));
        for (const pid_t pid : windowsOfThisHome()) ::kill(pid, SIGKILL);
    }

    std::vector<std::string> savedPages() const {
        return listNativeFolder(home.native(".local/share/lansong/browser-pages"));
    }

    // The item's tree, as the window's job leaves it in the save folder once its page is done:
    // the pictures the data names and those of the description as the page showed it (its own
    // address is never asked for), the offline description and the data package.
    void expectTheItemsTreeInTheSaveFolder() {
        std::vector<std::string> jobs;
        ASSERT_TRUE(waitUntil([&] {
            jobs = listNativeFolder(home.native("save"));
            return savedPages().empty() && jobs.size() == 1 &&
                   nativeExists(home.native("save/" + jobs[0] + "/岚松集萃CSV复合数据包.csv"));
        })) << "no item in the save folder: "
            << ::testing::PrintToString(treeOf(home.path()));
        const std::string job = home.native("save/" + jobs[0]);
        std::vector<std::string> tree = treeOf(job);
        const auto packagePictures = std::remove_if(tree.begin(), tree.end(), [](const auto& path) {
            return path.rfind("岚松集萃CSV复合数据包/", 0) == 0 && path.size() > 4 &&
                   path.compare(path.size() - 4, 4, ".tbi") == 0;
        });
        EXPECT_EQ(tree.end() - packagePictures, 3);
        tree.erase(packagePictures, tree.end());
        const std::string item = "738001_岚松集萃_夏季新款连衣裙/";
        EXPECT_EQ(tree, (std::vector<std::string>{
                            item + "主图及属性图/1.jpg",
                            item + "主图及属性图/2.jpg",
                            item + "主图及属性图/红色.jpg",
                            item + "宝贝描述/A0.jpg",
                            item + "宝贝描述/A1.jpg",
                            item + "宝贝描述/详情.html",
                            "岚松集萃CSV复合数据包.csv",
                        }));
        for (const auto& [file, picture] : std::vector<std::pair<std::string, std::string>>{
                 {"主图及属性图/1.jpg", "/img/i1/O1CN01a_!!0-item_pic.jpg"},
                 {"主图及属性图/2.jpg", "/img/i2/O1CN01b_!!1.jpg"},
                 {"主图及属性图/红色.jpg", "/img/i3/O1CN01r_!!1.jpg"},
                 {"宝贝描述/A0.jpg", "/img/d/A.jpg"},
                 {"宝贝描述/A1.jpg", "/img/d/B.jpg"}}) {
            EXPECT_EQ(readNativeFile(job + "/" + item + file), "JPEG " + picture) << file;
        }
        const std::string offline = readNativeFile(job + "/" + item + "宝贝描述/详情.html");
        EXPECT_NE(offline.find("A0.jpg"), std::string::npos);
        EXPECT_NE(offline.find("A1.jpg"), std::string::npos);
        EXPECT_EQ(server.requestCount("/desc/738001"), 0);
    }

    // What the host saved of the page as shown: the document after the page's scripts ran (its
    // data script and the gallery they filled) and the description they put in, filed under
    // the description's address, in a file only the user may read.
    void expectThePageAsShownIn(const std::string& path) {
        const std::string folder = home.native(".local/share/lansong/browser-pages");
        ASSERT_EQ(path.rfind(folder + "/page-", 0), 0u) << path;
        EXPECT_EQ(modeOf(folder), 0700);
        EXPECT_EQ(modeOf(path), 0600);
        const MimeDocument page = readMimeDocument(readNativeFile(path)).value_or(MimeDocument());
        EXPECT_EQ(page.header("snapshot-content-location"), url("/item.htm?id=738001"));
        ASSERT_EQ(page.parts.size(), 2u);
        const std::string html(page.parts[0].body.begin(), page.parts[0].body.end());
        const std::string description(page.parts[1].body.begin(), page.parts[1].body.end());
        EXPECT_NE(html.find("window.__ICE_APP_CONTEXT__={"), std::string::npos);
        EXPECT_NE(html.find("<div id=\"gallery\"><img src=\"//" + host_ + "/img/i1/"),
                  std::string::npos)
            << html;
        EXPECT_EQ(page.parts[1].header("content-location"), "http://" + host_ + "/desc/738001");
        EXPECT_NE(description.find("面料舒适"), std::string::npos);
        EXPECT_NE(description.find("/img/d/B.jpg"), std::string::npos);
    }

    FixtureServer server;
    TempFolder home;
    std::string host_;
    std::string runtime_;
    std::vector<std::string> environment_;
    std::unique_ptr<ChildProcess> window_;
};

// The window's socket, played by the test: it records what the host hands over.
class RecordingWindow {
public:
    explicit RecordingWindow(const std::string& path) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        thread_ = std::thread([this] { takeOne(); });
    }
    ~RecordingWindow() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    // What came within `limit`; nothing when nothing came.
    std::vector<std::string> lines(std::chrono::seconds limit = std::chrono::seconds(60)) {
        waitUntil([this] { return done_.load(); }, limit);
        const std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    void takeOne() {
        pollfd wait{listener_, POLLIN, 0};
        while (!stop_ && ::poll(&wait, 1, 100) <= 0) {
        }
        if (stop_) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        ChannelMessageReader reader;
        char buffer[4096];
        while (reader.state() == ChannelMessageReader::State::incomplete) {
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) break;
            reader.add(std::string_view(buffer, static_cast<std::size_t>(got)));
        }
        const std::string answer = "queued\n";
        static_cast<void>(::write(connection, answer.data(), answer.size()));
        ::close(connection);
        const std::lock_guard<std::mutex> lock(mutex_);
        lines_ = reader.lines();
        done_ = true;
    }

    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

// --- Chromium ---------------------------------------------------------------------------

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
    const std::string tab = openTab(*chromium, item);
    ASSERT_FALSE(tab.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Json clicked = chromium->call(
        "Extensions.triggerAction", {{"id", kExtensionId}, {"targetId", tabOf(*chromium, tab)}});
    ASSERT_TRUE(clicked.is_object() && !clicked.contains("error")) << clicked.dump();

    const std::vector<std::string> lines = window.lines();
    ASSERT_EQ(lines.size(), 1u);
    expectThePageAsShownIn(lines[0]);
    EXPECT_EQ(savedPages().size(), 1u);
}

TEST_F(ChromiumExtensionTest, TheButtonOnAListPageSendsItsItemAddressesOnceInPageOrder) {
    RecordingWindow window(socketPath());
    auto chromium = startChromium({LOOPBACK_EXTENSION});
    const std::string list = url("/list.html");
    const std::string tab = openTab(*chromium, list);
    ASSERT_FALSE(tab.empty());
    // After the page's script added its last link.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Json clicked = chromium->call(
        "Extensions.triggerAction", {{"id", kExtensionId}, {"targetId", tabOf(*chromium, tab)}});
    ASSERT_TRUE(clicked.is_object() && !clicked.contains("error")) << clicked.dump();

    EXPECT_EQ(window.lines(), (std::vector<std::string>{
                                  "http://" + host_ + "/item.htm?id=11",
                                  "https://item.taobao.com/item.htm?id=12",
                                  "http://detail.tmall.com/item.htm?id=13",
                                  "https://detail.1688.com/offer/14.html",
                                  "https://detail.tmall.com/item.htm?id=15",
                              }));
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
    const std::string tab = openTab(*chromium, item);
    ASSERT_FALSE(tab.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Json clicked = chromium->call(
        "Extensions.triggerAction", {{"id", kExtensionId}, {"targetId", tabOf(*chromium, tab)}});
    ASSERT_TRUE(clicked.is_object() && !clicked.contains("error")) << clicked.dump();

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
    const std::string tab = openTab(*chromium, item);
    ASSERT_FALSE(tab.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Json clicked = chromium->call("Extensions.triggerAction",
                                        {{"id", otherId}, {"targetId", tabOf(*chromium, tab)}});
    ASSERT_TRUE(clicked.is_object() && !clicked.contains("error")) << clicked.dump();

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

// --- Firefox ----------------------------------------------------------------------------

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

    EXPECT_EQ(window.lines(), (std::vector<std::string>{
                                  "http://" + host_ + "/item.htm?id=11",
                                  "https://item.taobao.com/item.htm?id=12",
                                  "http://detail.tmall.com/item.htm?id=13",
                                  "https://detail.1688.com/offer/14.html",
                                  "https://detail.tmall.com/item.htm?id=15",
                              }));
}

}  // namespace
}  // namespace lansong::testing
