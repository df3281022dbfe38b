// The HTTP client over WinHTTP, against fixture_site.py on the Linux side of the loopback.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/http_client.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// One try per fetch: each failure is seen as the transport reports it, without waits.
HttpClientOptions oneTry() {
    HttpClientOptions options;
    options.retry.retries = 0;
    return options;
}

class WinHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* site = std::getenv("LANSONG_FIXTURE_SITE");
        if (site == nullptr) GTEST_SKIP() << "runs under fixture_site.py";
        site_ = site;
        heads();  // forget what earlier tests asked
    }
    std::string url(const std::string& path) const { return site_ + path; }
    // The request lines and headers the site received since the last call.
    std::string heads() {
        HttpClient plain;
        const HttpResponse response = plain.fetch(url("/__heads"));
        return std::string(response.body.begin(), response.body.end());
    }

    std::string site_;
    HttpClient client{oneTry()};
};

TEST_F(WinHttpTest, SendsTheOldBrowserRequest) {
    EXPECT_EQ(httpGet(client, url("/page.htm?id=42&x=%41#part")), bytes("<html>item</html>"));
    const std::string head = heads();
    EXPECT_EQ(head.rfind("GET /page.htm?id=42&x=%41 HTTP/1.0\n", 0), 0u) << head;
    EXPECT_NE(head.find("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("Accept: */*\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Accept-Encoding"), std::string::npos) << head;
}

TEST_F(WinHttpTest, FollowsRedirectsAndKeepsBodiesOfEveryStatus) {
    const HttpResponse redirected = client.fetch(url("/first"));
    EXPECT_TRUE(redirected.succeeded());
    EXPECT_EQ(redirected.status, 200);
    EXPECT_EQ(redirected.body, bytes("JPEG"));

    const HttpResponse gone = client.fetch(url("/gone.htm"));
    EXPECT_TRUE(gone.transferred);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body, bytes("<html>gone</html>"));
    EXPECT_EQ(gone.failure, FetchFailure::httpStatus);
    EXPECT_TRUE(httpGet(client, url("/gone.htm")).empty());

    EXPECT_EQ(httpGet(client, url("/zeros.bin")),
              bytes(std::string("GIF89a\0\0\xff\0\0\0\0\0\0\0", 16)));
    const HttpResponse empty = client.fetch(url("/empty"));
    EXPECT_TRUE(empty.succeeded());
    EXPECT_TRUE(empty.body.empty());
}

// What a redirect's answer says reaches the client: a Location relative or protocol-relative
// leads on, a redirect's body reaches neither the answer nor the sink, a 30x without a Location
// is the answer itself, ten are followed and an eleventh is not, and a wall is not followed.
TEST_F(WinHttpTest, RedirectsEndAtAnAnswerTheLimitOrAWall) {
    HttpClientOptions options = oneTry();
    options.walls.redirect = [](const std::string& location) {
        return location.find("/login.htm") != std::string::npos ? Wall::login : Wall::none;
    };
    HttpClient walling(options);

    const HttpResponse followed = walling.fetch(url("/moved"));
    EXPECT_TRUE(followed.succeeded()) << followed.error;
    EXPECT_EQ(followed.body, bytes("JPEG"));
    std::string sunk;
    const HttpResponse streamed = walling.fetchInto(
        url("/moved"), walling.fetchOptions(),
        [&sunk](const std::uint8_t* data, std::size_t length) {
            sunk.append(reinterpret_cast<const char*>(data), length);
            return true;
        },
        [] {});
    EXPECT_TRUE(streamed.succeeded()) << streamed.error;
    EXPECT_EQ(sunk, "JPEG");
    const std::string head = heads();
    EXPECT_NE(head.find("GET /a/b HTTP/1.0\n"), std::string::npos) << head;
    EXPECT_NE(head.find("GET /final.jpg HTTP/1.0\n"), std::string::npos) << head;

    const HttpResponse nowhere = walling.fetch(url("/nowhere"));
    EXPECT_TRUE(nowhere.transferred);
    EXPECT_EQ(nowhere.status, 302);
    EXPECT_EQ(nowhere.failure, FetchFailure::httpStatus);
    EXPECT_EQ(nowhere.body, bytes("no Location"));

    const HttpResponse looping = walling.fetch(url("/loop0"));
    EXPECT_FALSE(looping.transferred);
    EXPECT_EQ(looping.failure, FetchFailure::other);
    const std::string loops = heads();
    EXPECT_NE(loops.find("GET /loop10 HTTP/1.0\n"), std::string::npos) << loops;
    EXPECT_EQ(loops.find("GET /loop11 "), std::string::npos) << loops;

    const HttpResponse walled = walling.fetch(url("/walled"));
    EXPECT_EQ(walled.failure, FetchFailure::wall);
    EXPECT_EQ(walled.wall, Wall::login);
    EXPECT_EQ(walled.wallAddress, url("/login.htm?back=1"));
    EXPECT_EQ(heads().find("/login.htm"), std::string::npos);
}

TEST_F(WinHttpTest, AddressesThatAreNotHttpMakeNoRequest) {
    for (const char* address :
         {"", "ftp://127.0.0.1/a.jpg", "file:///c:/a.jpg", "no address", "http://"}) {
        const HttpResponse response = client.fetch(address);
        EXPECT_FALSE(response.transferred) << address;
        EXPECT_EQ(response.failure, FetchFailure::notHttp) << address;
        EXPECT_FALSE(response.error.empty()) << address;
    }
    EXPECT_EQ(heads(), "");
}

TEST_F(WinHttpTest, BodiesOverTheCapAndCutBodiesFail) {
    HttpLimits limits;
    limits.maxBodyBytes = 1000;
    EXPECT_TRUE(client.fetch(url("/exact"), limits).succeeded());
    const std::pair<const char*, FetchFailure> cases[] = {
        {"/big", FetchFailure::tooLarge},
        {"/big-unannounced", FetchFailure::tooLarge},
        {"/short", FetchFailure::reset},
    };
    for (const auto& [path, failure] : cases) {
        const HttpResponse response = client.fetch(url(path), limits);
        EXPECT_FALSE(response.transferred) << path;
        EXPECT_EQ(response.failure, failure) << path;
        EXPECT_TRUE(response.body.empty()) << path;
        EXPECT_FALSE(response.error.empty()) << path;
    }
}

TEST_F(WinHttpTest, GivesUpOnAStalledTransfer) {
    HttpLimits limits;
    limits.stallSeconds = 1;
    limits.stallBytesPerSecond = 100;
    const HttpResponse response = client.fetch(url("/stall"), limits);
    EXPECT_FALSE(response.transferred);
    EXPECT_EQ(response.failure, FetchFailure::timedOut) << response.error;
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.error.empty());
}

// A server that keeps sending, just fast enough never to count as stalled, is cut off by the
// deadline of the whole transfer.
TEST_F(WinHttpTest, ADripThatNeverStallsEndsAtTheDeadline) {
    HttpLimits limits;
    limits.totalDeadlineSeconds = 1;
    const HttpResponse response = client.fetch(url("/drip"), limits);
    EXPECT_FALSE(response.transferred);
    EXPECT_EQ(response.failure, FetchFailure::timedOut) << response.error;
    EXPECT_TRUE(response.body.empty());
}

// A streamed body goes to the sink piece by piece as it arrives, never into the response,
// whatever the status; the cap holds for it, and a sink that takes no more ends the transfer.
TEST_F(WinHttpTest, StreamsTheBodyIntoASink) {
    std::string large;
    for (int i = 0; i < 4096; ++i) {
        for (int b = 0; b < 256; ++b) large += static_cast<char>(b);
    }
    struct Case {
        const char* path;
        std::size_t cap;
        bool taking;
        FetchFailure failure;
        std::string received;
    };
    const Case cases[] = {
        {"/large", large.size(), true, FetchFailure::none, large},
        {"/gone.htm", large.size(), true, FetchFailure::httpStatus, "<html>gone</html>"},
        {"/big-unannounced", 1000, true, FetchFailure::tooLarge, std::string(1000, 'x')},
        {"/large", large.size(), false, FetchFailure::other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string received;
        int pieces = 0;
        const BodySink sink = [&](const std::uint8_t* data, std::size_t length) {
            if (!c.taking) return false;
            received.append(reinterpret_cast<const char*>(data), length);
            ++pieces;
            return true;
        };
        FetchOptions options = client.fetchOptions();
        options.limits.maxBodyBytes = c.cap;
        const HttpResponse response = client.fetchInto(url(c.path), options, sink, [] {});
        EXPECT_EQ(response.failure, c.failure) << response.error;
        EXPECT_EQ(response.transferred,
                  c.failure == FetchFailure::none || c.failure == FetchFailure::httpStatus);
        EXPECT_TRUE(response.body.empty());
        // Up to the cap, what came before the transfer was given up is the sink's.
        EXPECT_EQ(received, c.received.substr(0, received.size()));
        if (response.transferred) {
            EXPECT_EQ(received, c.received);
        }
        if (c.failure == FetchFailure::none) {
            EXPECT_GT(pieces, 1);
        }
    }
}

TEST_F(WinHttpTest, ReadsRetryAfterInBothForms) {
    const std::pair<const char*, long> cases[] = {{"/busy-seconds", 7}, {"/busy-date", 120}};
    for (const auto& [path, seconds] : cases) {
        const HttpResponse response = client.fetch(url(path));
        EXPECT_EQ(response.status, 503) << path;
        EXPECT_EQ(response.failure, FetchFailure::httpStatus) << path;
        // The date is whole seconds away and a moment passes: allow a few.
        EXPECT_LE(response.retryAfterSeconds, seconds) << path;
        EXPECT_GE(response.retryAfterSeconds, seconds - 5) << path;
    }
    EXPECT_EQ(client.fetch(url("/gone.htm")).retryAfterSeconds, -1);
}

TEST_F(WinHttpTest, ARefusedConnectionIsAnError) {
    const HttpResponse response = client.fetch("http://127.0.0.1:1/a.jpg");
    EXPECT_FALSE(response.transferred);
    EXPECT_EQ(response.failure, FetchFailure::refused);
    EXPECT_TRUE(isPassingFailure(response));
    EXPECT_FALSE(response.error.empty());
}

// With a certificate file, a server is trusted only when its certificate chains up to the
// file's and is for the host asked for, on every hop of a redirect too; without one, only what
// the system's store trusts. A certificate of an unknown CA or for another host stops the
// request before it is sent; one of a CA other than the file's, only once it is sent.
TEST_F(WinHttpTest, FetchesOverTlsOnlyFromATrustedServer) {
    const std::string site = std::getenv("LANSONG_FIXTURE_SITE_TLS");
    std::string siteAsLocalhost = site;
    siteAsLocalhost.replace(siteAsLocalhost.find("127.0.0.1"), 9, "localhost");
    const std::string page = "/page.htm";
    const char* testCa = std::getenv("LANSONG_FIXTURE_CA");
    struct Case {
        const char* what;
        const char* caFile;  // none: the system's store
        std::string address;
        bool sendsNothing;
        FetchFailure failure;
    };
    constexpr FetchFailure untrusted = FetchFailure::certificateUntrusted;
    constexpr FetchFailure misnamed = FetchFailure::certificateNameMismatch;
    // The refusals go first: wine lends an open connection to any session, checked or not.
    const Case refusals[] = {
        {"the system's store", nullptr, site + page, true, untrusted},
        {"another certificate file", std::getenv("LANSONG_FIXTURE_OTHER_CA"), site + page, false,
         untrusted},
        {"a server of another CA", testCa, std::getenv("LANSONG_FIXTURE_TLS_OTHER_CA") + page,
         false, untrusted},
        {"a certificate for another name", testCa,
         std::getenv("LANSONG_FIXTURE_TLS_OTHER_NAME") + page, true, misnamed},
        {"127.0.0.1's certificate reached as localhost", testCa, siteAsLocalhost + page, true,
         misnamed},
        {"a redirect to a server of another CA", testCa, site + "/to-other-ca", false, untrusted},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        HttpClientOptions options = oneTry();
        if (c.caFile != nullptr) options.caFile = c.caFile;
        HttpClient refusing(options);
        const HttpResponse refused = refusing.fetch(c.address);
        EXPECT_FALSE(refused.transferred);
        // What WinHTTP refuses itself it names through a status callback, which wine never
        // calls: there it stays a failed secure connection.
        const bool flagsUnknown =
            c.sendsNothing &&
            ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
        EXPECT_EQ(refused.failure, flagsUnknown ? FetchFailure::tls : c.failure) << refused.error;
        EXPECT_TRUE(refused.body.empty());
        EXPECT_NE(refused.error.find("certificate"), std::string::npos) << refused.error;
        if (c.sendsNothing) {
            EXPECT_EQ(heads(), "");
        }
        heads();
    }

    HttpClientOptions trusting = oneTry();
    trusting.caFile = testCa;
    HttpClient trusted(trusting);
    const HttpResponse response = trusted.fetch(site + page);
    EXPECT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.body, bytes("<html>item</html>"));
}

TEST_F(WinHttpTest, ThreadsFetchAtTheSameTime) {
    constexpr int kThreads = 4;
    constexpr int kFetches = 10;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kFetches; ++i) {
                if (httpGet(client, url("/page.htm")) != bytes("<html>item</html>")) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The cookie file's cookies go to the hosts and paths they name, a secure one over https only,
// an expired one never; cookies set on the way (a redirect too) replace or join them for the
// run, each address of a redirect gets its own, and the file is never written.
TEST_F(WinHttpTest, CookiesGoOnlyWhereTheyBelong) {
    testing::TempFolder folder;
    const std::string file = folder.native("cookies.txt");
    const std::string content =
        "# Netscape HTTP Cookie File\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n"
        "127.0.0.1\tFALSE\t/shop/\tFALSE\t0\tnarrow\tx\n"
        "#HttpOnly_127.0.0.1\tFALSE\t/\tTRUE\t0\tsecret\ts3\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t1000000000\tstale\told\n"
        "localhost\tFALSE\t/\tFALSE\t0\tlocal\ty\n";
    testing::writeNativeFile(file, content);
    HttpClientOptions options = oneTry();
    options.cookieFile = file;
    options.caFile = std::getenv("LANSONG_FIXTURE_CA");
    HttpClient withCookies(options);
    const auto sent = [&](const std::string& address) {
        const HttpResponse response = withCookies.fetch(address);
        EXPECT_TRUE(response.succeeded()) << address << ": " << response.error;
        return std::string(response.body.begin(), response.body.end());
    };
    const std::string secure = std::getenv("LANSONG_FIXTURE_SITE_TLS");
    std::string local = site_;
    local.replace(local.find("127.0.0.1"), 9, "localhost");

    EXPECT_EQ(sent(url("/echo-cookie")), "session=abc123");
    EXPECT_EQ(sent(url("/shop/echo-cookie")), "narrow=x; session=abc123");
    EXPECT_EQ(sent(url("/shopping/echo-cookie")), "session=abc123");
    EXPECT_EQ(sent(secure + "/shop/echo-cookie"), "narrow=x; session=abc123; secret=s3");
    EXPECT_EQ(sent(local + "/echo-cookie"), "local=y");

    EXPECT_EQ(sent(url("/set-cookies")), "narrow=x; fresh=1; session=renewed");
    EXPECT_EQ(sent(url("/echo-cookie")), "session=renewed");
    EXPECT_EQ(sent(url("/to-localhost")), "local=y");
    EXPECT_EQ(testing::readNativeFile(file), content);
}

TEST_F(WinHttpTest, WithoutACookieFileNoCookieIsSentOrKept) {
    client.fetch(url("/set-cookies"));
    const HttpResponse after = client.fetch(url("/echo-cookie"));
    EXPECT_TRUE(after.succeeded()) << after.error;
    EXPECT_TRUE(after.body.empty());
    EXPECT_EQ(heads().find("Cookie"), std::string::npos);
}

}  // namespace
}  // namespace lansong
