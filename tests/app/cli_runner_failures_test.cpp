// lansong-cli against servers that fail: every kind of line against every kind of failing
// server, with the tree, the counts, the lines on standard error and the exit status; then the
// options that shape the fetching (--retries, --wait, --cookies).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "foundation/edge_encoding.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/failing_servers.h"
#include "support/fixture_server.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"
#include "support/test_certificate.h"

namespace lansong::cli {
namespace {

using testing::failingThen;
using testing::FixtureResponse;
using testing::FixtureServer;
using testing::listNativeFolder;
using testing::readNativeFile;
using testing::ResettingServer;
using testing::StallingHandler;
using testing::TempFolder;
using testing::writeNativeFile;

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Stalls are given up after a second; tries again follow after 10 and 30 ms.
CliResult runWith(const std::vector<std::string>& arguments) {
    // The fixed time names the job folder: year 2014, month 3, day 5, hour 8 and minute 7, joined
    // without padding, give "20143587".
    static const testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    HttpClientOptions http = testing::quickHttpOptions();
    http.limits.stallSeconds = 1;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = runCli(arguments, {in, out, err, false}, clock, http);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Counts pieces that do not overlap: "aa" is found once in "aaa". The piece must not be empty,
// because the search would then stay at the same place for ever.
int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size())) {
        ++count;
    }
    return count;
}

// The UCS-2 (little-endian, with its mark) form of ASCII text, as Taobao Assistant exports.
std::string ucs2(const std::string& ascii) {
    // The two bytes of the mark come first, then each character is followed by a zero byte. That
    // is right only for ASCII, so the text passed in, addresses included, must hold nothing else.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Where a failing server's address points, and what keeps it alive for the case.
struct Site {
    FixtureServer server;
    // Null except in the row that resets connections.
    std::unique_ptr<ResettingServer> resetting;
    StallingHandler stall;

    // Runs before the members are destroyed, so a handler still held in the stall is let go while
    // the server exists.
    ~Site() { stall.release(); }
};

// How the server answers for the one address a case is about. `body` and `type` are what a
// good answer holds.
using Arrange = std::function<std::string(Site& site, const std::string& path,
                                          const std::string& body, const std::string& type)>;

// One kind of failing server and what is expected of it. The reason is also empty for the login
// page, since as an HTTP answer that is a good one; the test knows that row by its name. The last
// field is the start of the first retry's status line, up to the address.
struct ServerRow {
    const char* what;
    // Prepares the site for the path and returns the address to fetch, which need not be on
    // site.server.
    Arrange arrange;
    std::string reason;  // empty when a later try brings the body
    int retries;         // tries again that the status lines announce
    std::string retryShown;
};

// Has an empty title and no picture, so as an item page it gives nothing to save.
const std::string kLoginPage =
    "<html><head><title></title></head><body><form action=\"http://127.0.0.1/login\">"
    "\xC7\xEB\xB5\xC7\xC2\xBC</form></body></html>";

std::vector<ServerRow> serverRows() {
    // Captured by copy below, since this local is gone by the time the row is used.
    const std::string refusedBase = "http://127.0.0.1:" + std::to_string(testing::refusingPort());
    return {
        {"refused",
         [refusedBase](Site&, const std::string& path, const std::string&, const std::string&) {
             return refusedBase + path;
         },
         "连接被拒绝", 2, "连接被拒绝，1秒后第1次重试："},
        {"404",
         [](Site& site, const std::string& path, const std::string&, const std::string&) {
             // Nothing is registered for the path, so the server answers 404. That counts as
             // final: no retry is expected.
             return site.server.url(path);
         },
         "HTTP 404", 0, ""},
        {"503 then 200",
         [](Site& site, const std::string& path, const std::string& body, const std::string& type) {
             // One failure and then the good answer, so exactly one retry. The status line
             // announces 1 second even though the first wait is only 10 ms here.
             site.server.handle(path,
                                failingThen(1, 503, {}, FixtureResponse{200, type, body, {}}));
             return site.server.url(path);
         },
         "", 1, "HTTP 503，1秒后第1次重试："},
        {"reset then 200",
         [](Site& site, const std::string& path, const std::string& body, const std::string& type) {
             // Kept in the site because it has to go on serving after this function returns.
             site.resetting = std::make_unique<ResettingServer>(1, body, type);
             return site.resetting->url(path);
         },
         "", 1, "连接中断，1秒后第1次重试："},
        {"429 with Retry-After then 200",
         [](Site& site, const std::string& path, const std::string& body, const std::string& type) {
             site.server.handle(path, failingThen(1, 429, {{"Retry-After", "1"}},
                                                  FixtureResponse{200, type, body, {}}));
             return site.server.url(path);
         },
         "", 1, "HTTP 429，1秒后第1次重试："},
        {"stall",
         [](Site& site, const std::string& path, const std::string&, const std::string&) {
             // Two retries make three tries, each given up after a second without data, so this
             // row takes some three seconds for each kind of line.
             site.server.handle(path, site.stall);
             return site.server.url(path);
         },
         "超时", 2, "超时，1秒后第1次重试："},
        {"login page",
         [](Site& site, const std::string& path, const std::string&, const std::string&) {
             site.server.serve(path, kLoginPage);
             return site.server.url(path);
         },
         "", 0, ""},
    };
}

// Where the failing address stands: as the line itself, as the page that links to a picture, or
// inside a data package on disk.
enum class Kind { DirectPicture, ItemPage, PackageLine };

struct KindCase {
    const char* what;
    Kind kind;
};

// GoogleTest finds this by the type's namespace; without it a failure would show the parameter as
// raw bytes.
void PrintTo(const KindCase& kindCase, std::ostream* out) {
    *out << kindCase.what;
}

class CliFailuresTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CliFailuresTest, EachFailingServerGivesItsTreeCountsStandardErrorAndExitStatus) {
    // The reasons in the window's words: under a Chinese locale lansong-cli uses them too.
    const testing::EnvironmentOverride all("LC_ALL", nullptr);
    const testing::EnvironmentOverride messages("LC_MESSAGES", nullptr);
    const testing::EnvironmentOverride lang("LANG", "zh_CN.UTF-8");
    const Kind kind = GetParam().kind;
    for (const ServerRow& row : serverRows()) {
        SCOPED_TRACE(row.what);
        Site site;
        TempFolder save;
        const std::string picture = "PICTURE";
        std::vector<std::string> arguments = {"-o", save.path()};
        std::string subject;  // the address that a failure names
        std::string expectedFile;
        std::string expectedBody = picture;
        bool lineFails = false;
        const bool login = row.what == std::string("login page");

        switch (kind) {
            case Kind::DirectPicture:
                subject = row.arrange(site, "/p/x.jpg", picture, "image/jpeg");
                arguments.push_back(subject);
                expectedFile = "x.jpg";
                if (login) expectedBody = kLoginPage;  // a picture address is saved as it comes
                break;
            case Kind::ItemPage: {
                site.server.serve("/img/1.jpg", picture, "image/jpeg");
                const std::string page = "<title>\xB1\xA6\xB1\xB4</title><img src=\"" +
                                         site.server.url("/img/1.jpg") + "\">";
                subject = row.arrange(site, "/item.htm", page, "text/html") + "?id=7";
                arguments.insert(arguments.end(), {"--no-detail", "--no-other", subject});
                expectedFile = "7_岚松集萃_宝贝/主图及属性图/1.jpg";
                lineFails = login || !row.reason.empty();
                break;
            }
            case Kind::PackageLine: {
                subject = row.arrange(site, "/p/x.jpg", picture, "image/jpeg");
                const std::string file = save.native("货品.csv");
                writeNativeFile(file, ucs2("version 1.00\r\ntitle,picture\r\n\"t\",\"c0:1:0:|" +
                                           subject + ";\"\r\n"));
                arguments.push_back(file);
                expectedFile = "货品CSV文件淘图/宝贝主图及属性图/x.jpg";
                if (login) expectedBody = kLoginPage;
                break;
            }
        }
        const bool fails = lineFails || (!row.reason.empty() && !login);
        std::string reason = row.reason;
        if (login && kind == Kind::ItemPage) {
            reason = "页面中既没有标题也没有图片，可能是登录或验证页面";
        }

        const CliResult r = runWith(arguments);

        const std::string job = save.native("20143587共淘图1个地址");
        if (fails) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "lansong-cli: 第1行：【失败】" + subject + "：" + reason + "\n");
            EXPECT_EQ(testing::nativeExists(job + "/" + expectedFile), false);
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(readNativeFile(job + "/" + expectedFile), expectedBody);
        }
        if (lineFails) {
            EXPECT_TRUE(listNativeFolder(job).empty()) << "nothing of a failed line is written";
        }
        const std::string counts = "\n新增文件：" + std::to_string(fails ? 0 : 1) + "  下载失败：" +
                                   std::to_string(fails && !lineFails ? 1 : 0) +
                                   "  地址处理失败：" + std::to_string(lineFails ? 1 : 0) + "\n";
        EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), counts.size())), counts)
            << r.out;
        EXPECT_EQ(countOf(r.out, "次重试："), row.retries) << r.out;
        if (row.retries > 0) {
            EXPECT_NE(r.out.find("（1/1）" + row.retryShown + subject + "\n"), std::string::npos)
                << r.out;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LineKinds, CliFailuresTest,
                         ::testing::Values(KindCase{"DirectPicture", Kind::DirectPicture},
                                           KindCase{"ItemPage", Kind::ItemPage},
                                           KindCase{"PackageLine", Kind::PackageLine}),
                         [](const ::testing::TestParamInfo<KindCase>& kindInfo) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so each `what` has to keep to them and be unique.
                             return std::string(kindInfo.param.what);
                         });

// Three files that cannot be imported: one is missing, one is empty and one lacks the UCS-2 mark.
// They count as failed lines and not as failed downloads, hence 0 and 3 in the summary.
TEST(CliFailuresTest, PackageLinesThatGiveNothingToImportAreFailedLines) {
    TempFolder save;
    writeNativeFile(save.native("empty.csv"), "");
    writeNativeFile(save.native("gbk.csv"), "\xB1\xA6\xB1\xB4");

    const CliResult r = runWith({"-q", "-o", save.path(), save.native("missing.csv"),
                                 save.native("empty.csv"), save.native("gbk.csv")});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lansong-cli: line 1: failed: " + save.native("missing.csv") +
                         ": no such file\n" + "lansong-cli: line 2: failed: " +
                         save.native("empty.csv") + ": empty or unreadable\n" +
                         "lansong-cli: line 3: failed: " + save.native("gbk.csv") +
                         ": not in UCS-2: not a data package exported by Taobao Assistant\n");
    EXPECT_TRUE(listNativeFolder(save.native("20143587共淘图3个地址")).empty());
    EXPECT_NE(r.out.find("  failed downloads: 0  failed lines: 3\n"), std::string::npos) << r.out;
}

TEST(CliFailuresTest, RetriesZeroTriesOnceAndQuietStillNamesTheFailure) {
    FixtureServer server;
    TempFolder save;
    // A second request would get the picture, so the failure and the count of one request together
    // show that there was no other try.
    server.handle("/p/x.jpg",
                  failingThen(1, 503, {}, FixtureResponse{200, "image/jpeg", "PICTURE", {}}));

    const CliResult r =
        runWith({"-q", "--retries", "0", "-o", save.path(), server.url("/p/x.jpg")});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "lansong-cli: line 1: failed: " + server.url("/p/x.jpg") + ": HTTP 503\n");
    EXPECT_EQ(server.requestCount("/p/x.jpg"), 1);
    EXPECT_EQ(r.out.find("重试"), std::string::npos) << r.out;
}

// Each failure names the line it belongs to, so the same address failing on two lines can be
// told apart; its reason is in the locale's language, as the summary is.
TEST(CliFailuresTest, ReasonsAreInTheLocalesLanguageAndNameTheirLine) {
    FixtureServer server;
    // Relies on nothing listening on port 1 of the loopback address.
    const std::string refused = "http://127.0.0.1:1/p/a.jpg";
    const std::string missing = server.url("/p/gone.jpg");
    const struct {
        const char* lang;
        std::string err;
    } cases[] = {
        {"C.UTF-8", "lansong-cli: line 1: failed: " + missing + ": HTTP 404\n" +
                        "lansong-cli: line 2: failed: " + refused + ": connection refused\n" +
                        "lansong-cli: line 3: failed: " + missing + ": HTTP 404\n"},
        {"zh_CN.UTF-8", "lansong-cli: 第1行：【失败】" + missing + "：HTTP 404\n" +
                            "lansong-cli: 第2行：【失败】" + refused + "：连接被拒绝\n" +
                            "lansong-cli: 第3行：【失败】" + missing + "：HTTP 404\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const testing::EnvironmentOverride all("LC_ALL", nullptr);
        const testing::EnvironmentOverride messages("LC_MESSAGES", nullptr);
        const testing::EnvironmentOverride lang("LANG", c.lang);
        TempFolder save;

        const CliResult r = runWith({"-q", "--retries", "0", "--parallel", "1", "-o", save.path(),
                                     missing, refused, missing});

        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(CliFailuresTest, WaitSpacesTheRequestsToOneHost) {
    FixtureServer server;
    TempFolder save;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::mutex mutex;
    for (const char* path : {"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"}) {
        server.handle(path, [&](const httplib::Request&, httplib::Response& response) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                arrivals.push_back(std::chrono::steady_clock::now());
            }
            response.set_content("PICTURE", "image/jpeg");
        });
    }

    const CliResult r = runWith({"-q", "--wait", "0.2", "-o", save.path(), server.url("/p/1.jpg"),
                                 server.url("/p/2.jpg"), server.url("/p/3.jpg")});

    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(200));
    EXPECT_GE(arrivals[2] - arrivals[1], std::chrono::milliseconds(200));
}

TEST(CliFailuresTest, CookiesGoToTheirHostAndAnUnreadableCookieFileStopsTheJob) {
    FixtureServer server;
    TempFolder save;
    server.serve("/p/1.jpg", "PICTURE", "image/jpeg");
    server.serve("/p/2.jpg", "PICTURE", "image/jpeg");
    const std::string cookies = save.native("cookies.txt");
    // The Netscape cookie format, with tabs between host, subdomain flag, path, secure flag,
    // expiry, name and value. The expiry of 0 marks a session cookie.
    writeNativeFile(cookies, "127.0.0.1\tFALSE\t/\tFALSE\t0\tcookie2\tsecret\n");
    const std::string local = "http://localhost:" + std::to_string(server.port()) + "/p/2.jpg";

    // One download at a time, so that requests[0] belongs to the first address.
    const CliResult r = runWith({"-q", "--parallel", "1", "--cookies", cookies, "-o", save.path(),
                                 server.url("/p/1.jpg"), local});

    EXPECT_EQ(r.status, 0) << r.err;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Cookie"), "cookie2=secret");
    EXPECT_FALSE(requests[1].hasHeader("Cookie")) << "localhost is another host";

    // A folder of its own, so that finding it empty shows that the second run did not even make a
    // job folder.
    TempFolder other;
    const CliResult missing =
        runWith({"--cookies", save.native("none.txt"), "-o", other.path(), local});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "lansong-cli: cannot read " + save.native("none.txt") + ": no such file\n");
    EXPECT_TRUE(listNativeFolder(other.path()).empty());
}

// A list or cookie file that never ends, or is far too large, stops the job at once with the
// file's name; nothing waits on a FIFO that no one writes to.
TEST(CliFailuresTest, FilesThatAreNoRegularFileOrTooLargeAreRefusedAtOnce) {
    TempFolder files;
    const std::string fifo = files.native("fifo");
    // Opening a FIFO for reading normally blocks until someone writes to it, so the kind of file
    // has to be known before any such open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = files.native("huge.txt");  // 200 MB, sparse
    writeNativeFile(huge, "");
    // Sets the length to 200 * 1,048,576 = 209,715,200 bytes without writing them, well over the
    // limit of 64 MB.
    ASSERT_EQ(::truncate(huge.c_str(), 200L << 20), 0);
    const struct {
        std::string file;
        const char* reason;
    } files_[] = {
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {huge, "larger than 64 MB"},
    };
    for (const auto& c : files_) {
        // List files and cookie files must be refused alike, with the same words and status.
        for (const char* option : {"-i", "--cookies"}) {
            TempFolder save;
            const auto started = std::chrono::steady_clock::now();
            // The address only gives the run something to do; the job ends before it is fetched.
            const CliResult r = runWith({option, c.file, "-o", save.path(), "http://127.0.0.1:9/"});
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
                << "a hang, not a refusal";
            EXPECT_EQ(r.status, 2) << option << ' ' << c.file;
            EXPECT_EQ(r.err, "lansong-cli: cannot read " + c.file + ": " + c.reason + "\n")
                << option;
            EXPECT_TRUE(listNativeFolder(save.path()).empty());
        }
    }
}

// The certificate file comes from --ca-file, else CURL_CA_BUNDLE, else SSL_CERT_FILE, as curl
// takes them; a refused server is named for what is wrong with its certificate, in the
// locale's language, and a --ca-file that can't be read stops the job before it starts.
TEST(CliFailuresTest, CertificateFilesAreTakenAsCurlTakesThem) {
    const testing::TestCertificate& served = testing::testCertificate();
    const testing::TestCertificate other = testing::makeTestCertificate({});
    testing::CertificateOrder otherName;
    otherName.names = "DNS:shop.example";
    otherName.issuer = &served;
    FixtureServer secure(FixtureServer::Scheme::Https);
    FixtureServer misnamed(testing::makeTestCertificate(otherName));
    for (FixtureServer* server : {&secure, &misnamed}) {
        server->serve("/p/a.jpg", "PICTURE", "image/jpeg");
    }
    const std::string good = served.certificateFile;
    const std::string bad = other.certificateFile;
    const struct {
        const char* what;
        const char* option;  // --ca-file's, or none
        const char* bundle;  // CURL_CA_BUNDLE
        const char* certFile;
        FixtureServer* server;
        const char* lang;
        const char* reason;  // none: the picture is saved
    } cases[] = {
        {"--ca-file", good.c_str(), nullptr, nullptr, &secure, "C.UTF-8", nullptr},
        {"CURL_CA_BUNDLE", nullptr, good.c_str(), nullptr, &secure, "C.UTF-8", nullptr},
        {"SSL_CERT_FILE", nullptr, nullptr, good.c_str(), &secure, "C.UTF-8", nullptr},
        {"--ca-file before the variables", good.c_str(), bad.c_str(), bad.c_str(), &secure,
         "C.UTF-8", nullptr},
        {"CURL_CA_BUNDLE before SSL_CERT_FILE", nullptr, bad.c_str(), good.c_str(), &secure,
         "C.UTF-8", "certificate not trusted"},
        {"none: the system's", nullptr, nullptr, nullptr, &secure, "zh_CN.UTF-8", "证书不受信任"},
        {"another host's", good.c_str(), nullptr, nullptr, &misnamed, "C.UTF-8",
         "name does not match"},
        {"another host's, in Chinese", good.c_str(), nullptr, nullptr, &misnamed, "zh_CN.UTF-8",
         "证书与网站名称不符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testing::EnvironmentOverride bundle("CURL_CA_BUNDLE", c.bundle);
        const testing::EnvironmentOverride certFile("SSL_CERT_FILE", c.certFile);
        const testing::EnvironmentOverride all("LC_ALL", c.lang);
        TempFolder save;
        std::vector<std::string> arguments = {"-q", "-o", save.path()};
        if (c.option != nullptr) arguments.insert(arguments.end(), {"--ca-file", c.option});
        const std::string address = c.server->url("/p/a.jpg");
        arguments.push_back(address);

        const CliResult r = runWith(arguments);

        if (c.reason == nullptr) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(address), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }
    }

    TempFolder save;
    const CliResult missing =
        runWith({"--ca-file", save.native("none.pem"), "-o", save.path(), secure.url("/p/a.jpg")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "lansong-cli: cannot read " + save.native("none.pem") + ": no such file\n");
    EXPECT_TRUE(listNativeFolder(save.path()).empty());
    EXPECT_EQ(secure.requests().size(), 4u) << "the refusals ask nothing";
}

}  // namespace
}  // namespace lansong::cli
