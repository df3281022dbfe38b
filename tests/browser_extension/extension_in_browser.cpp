#include "extension_in_browser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "foundation/mime_parts.h"
#include "model/instance_message.h"
#include "model/settings.h"

extern char** environ;

namespace lansong::testing {
namespace {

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

int modeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

}  // namespace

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

std::vector<std::string> listPageItems(const std::string& host) {
    return {"http://" + host + "/item.htm?id=11", "https://item.taobao.com/item.htm?id=12",
            "http://detail.tmall.com/item.htm?id=13", "https://detail.1688.com/offer/14.html",
            "https://detail.tmall.com/item.htm?id=15"};
}

void ExtensionInBrowserTest::SetUp() {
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
    ASSERT_EQ(std::system(command.c_str()), 0) << readNativeFile(home.native("logs/install.log"));
}

void ExtensionInBrowserTest::TearDown() {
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

std::string ExtensionInBrowserTest::socketPath() const {
    return runtime_ + "/" + settings::applicationTitle;
}

void ExtensionInBrowserTest::startWindow() {
    window_ = std::make_unique<ChildProcess>(std::vector<std::string>{installed("bin/lansong")},
                                             environment_, home.native("logs/window.log"));
    ASSERT_TRUE(waitUntil([this] {
        struct stat status {};
        return ::stat(socketPath().c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    })) << "the window does not listen";
}

std::vector<pid_t> ExtensionInBrowserTest::windowsOfThisHome() const {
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
void ExtensionInBrowserTest::stopWindowsStartedByTheHost() {
    for (const pid_t pid : windowsOfThisHome()) ::kill(pid, SIGTERM);
    waitUntil([this] { return windowsOfThisHome().empty(); }, std::chrono::seconds(10));
    for (const pid_t pid : windowsOfThisHome()) ::kill(pid, SIGKILL);
}

std::vector<std::string> ExtensionInBrowserTest::savedPages() const {
    return listNativeFolder(home.native(".local/share/lansong/browser-pages"));
}

void ExtensionInBrowserTest::expectTheItemsTreeInTheSaveFolder() {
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

void ExtensionInBrowserTest::expectThePageAsShownIn(const std::string& path) {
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

RecordingWindow::RecordingWindow(const std::string& path) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener_, 4), 0);
    thread_ = std::thread([this] { takeOne(); });
}
RecordingWindow::~RecordingWindow() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}
std::vector<std::string> RecordingWindow::lines(std::chrono::seconds limit) {
    waitUntil([this] { return done_.load(); }, limit);
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

void RecordingWindow::takeOne() {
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

}  // namespace lansong::testing
