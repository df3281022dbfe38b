// The HTTP client over WinHTTP, against fixture_site.py on the Linux side of the loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/http_client.h"

namespace lansong {
namespace {

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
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
    HttpClient client;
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
    EXPECT_TRUE(httpGet(client, url("/gone.htm")).empty());

    EXPECT_EQ(httpGet(client, url("/zeros.bin")),
              bytes(std::string("GIF89a\0\0\xff\0\0\0\0\0\0\0", 16)));
    const HttpResponse empty = client.fetch(url("/empty"));
    EXPECT_TRUE(empty.succeeded());
    EXPECT_TRUE(empty.body.empty());
}

TEST_F(WinHttpTest, AddressesThatAreNotHttpMakeNoRequest) {
    for (const char* address :
         {"", "ftp://127.0.0.1/a.jpg", "file:///c:/a.jpg", "no address", "http://"}) {
        const HttpResponse response = client.fetch(address);
        EXPECT_FALSE(response.transferred) << address;
        EXPECT_FALSE(response.error.empty()) << address;
    }
    EXPECT_EQ(heads(), "");
}

TEST_F(WinHttpTest, BodiesOverTheCapAndCutBodiesFail) {
    HttpLimits limits;
    limits.maxBodyBytes = 1000;
    EXPECT_TRUE(client.fetch(url("/exact"), limits).succeeded());
    for (const char* path : {"/big", "/big-unannounced", "/short"}) {
        const HttpResponse response = client.fetch(url(path), limits);
        EXPECT_FALSE(response.transferred) << path;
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
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.error.empty());
}

TEST_F(WinHttpTest, ARefusedConnectionIsAnError) {
    const HttpResponse response = client.fetch("http://127.0.0.1:1/a.jpg");
    EXPECT_FALSE(response.transferred);
    EXPECT_FALSE(response.error.empty());
}

TEST_F(WinHttpTest, FetchesOverTlsOnlyFromATrustedServer) {
    const std::string secure = std::getenv("LANSONG_FIXTURE_SITE_TLS");
    // The system's store doesn't know the certificate, nor does another certificate file.
    // They go first: wine lends an open connection to any session, checked or not.
    HttpClientOptions otherOptions;
    otherOptions.caFile = std::getenv("LANSONG_FIXTURE_OTHER_CA");
    HttpClient other(otherOptions);
    for (HttpClient* refusing : {&client, &other}) {
        SCOPED_TRACE(refusing == &client ? "the system's store" : "another certificate file");
        const HttpResponse refused = refusing->fetch(secure + "/page.htm");
        EXPECT_FALSE(refused.transferred);
        EXPECT_TRUE(refused.body.empty());
        EXPECT_FALSE(refused.error.empty());
    }

    HttpClientOptions trusting;
    trusting.caFile = std::getenv("LANSONG_FIXTURE_CA");
    HttpClient trusted(trusting);
    const HttpResponse response = trusted.fetch(secure + "/page.htm");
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

}  // namespace
}  // namespace lansong
