#include "foundation/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_server.h"
#include "support/test_certificate.h"

namespace lansong {
namespace {

using testing::FixtureResponse;
using testing::FixtureServer;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class HttpFetchTest : public ::testing::Test {
protected:
    HttpResponse httpFetch(const std::string& address) { return client_->fetch(address); }
    Bytes httpGet(const std::string& address) { return lansong::httpGet(*client_, address); }
    // A client of the test's own limits and certificates in place of the default one.
    void useClient(const HttpClientOptions& options) {
        client_ = std::make_unique<HttpClient>(options);
    }

    FixtureServer server;

private:
    std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>();
};

TEST_F(HttpFetchTest, SendsTheOldBrowserRequest) {
    server.serve("/item.htm", "<html>item</html>");

    EXPECT_EQ(httpGet(server.url("/item.htm?id=42&x=%41")), bytes("<html>item</html>"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.path, "/item.htm");
    EXPECT_EQ(request.query, "id=42&x=%41");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_FALSE(request.hasHeader("Accept-Encoding"));
}

TEST_F(HttpFetchTest, CutsTheFragmentAndKeepsTheQuery) {
    server.serve("/desc.js", "var desc='';");

    EXPECT_EQ(httpGet(server.url("/desc.js?t=1#anchor?a=b#c")), bytes("var desc='';"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/desc.js?t=1");
}

TEST_F(HttpFetchTest, FollowsRedirectsToTheFinalBody) {
    server.redirect("/first", server.url("/second"), 301);
    server.redirect("/second", "/final.jpg", 302);
    server.serve("/final.jpg", "JPEG", "image/jpeg");

    EXPECT_EQ(httpGet(server.url("/first")), bytes("JPEG"));
    const HttpResponse response = httpFetch(server.url("/first"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, bytes("JPEG"));
    EXPECT_EQ(server.requestCount("/final.jpg"), 2);
}

TEST_F(HttpFetchTest, ErrorStatusGivesEmptyBytesButFetchKeepsTheBody) {
    const std::string page = "<html><body>no such item</body></html>";
    server.serve("/gone.htm", FixtureResponse{404, "text/html", page, {}});

    EXPECT_TRUE(httpGet(server.url("/gone.htm")).empty());

    const HttpResponse response = httpFetch(server.url("/gone.htm"));
    EXPECT_TRUE(response.transferred);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, bytes(page));
}

TEST_F(HttpFetchTest, ReturnsABodyWithZeroBytesWhole) {
    const std::string picture("GIF89a\0\0\x01\0\xFF\0tail", 16);
    server.serve("/p.gif", picture, "image/gif");

    const Bytes body = httpGet(server.url("/p.gif"));
    EXPECT_EQ(body.size(), 16u);
    EXPECT_EQ(body, bytes(picture));
}

TEST_F(HttpFetchTest, EmptyBodyIsASuccessWithNothing) {
    server.serve("/empty.txt", "", "text/plain");

    const HttpResponse response = httpFetch(server.url("/empty.txt"));
    EXPECT_TRUE(response.transferred);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpFetchTest, AddressesThatAreNotHttpMakeNoRequest) {
    server.serve("/x", "must not be fetched");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    const std::vector<std::string> addresses = {
        "",
        hostPort + "/x",
        "localhost:" + std::to_string(server.port()) + "/x",
        "//" + hostPort + "/x",
        "ftp://" + hostPort + "/x",
        "file:///etc/hostname",
        "#" + server.url("/x"),
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(httpGet(address).empty());
        const HttpResponse response = httpFetch(address);
        EXPECT_FALSE(response.transferred);
        EXPECT_TRUE(response.body.empty());
    }
    EXPECT_TRUE(server.requests().empty());
}

// Sends the first bytes of a longer body, then nothing until released (or 3 s have passed).
class StallingHandler {
public:
    void operator()(const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            1000, "image/jpeg",
            [state = state_](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0) return sink.write("\xFF\xD8\xFF\xE0", 4);
                std::unique_lock<std::mutex> lock(state->mutex);
                state->released.wait_for(lock, std::chrono::seconds(3),
                                         [&state] { return state->done; });
                return false;
            });
    }
    void release() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->done = true;
        state_->released.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(HttpFetchTest, GivesUpOnAStalledTransfer) {
    HttpClientOptions options;
    options.limits.stallSeconds = 1;
    useClient(options);
    StallingHandler stall;
    server.handle("/slow.jpg", stall);

    const HttpResponse response = httpFetch(server.url("/slow.jpg"));
    stall.release();

    EXPECT_FALSE(response.transferred);
    EXPECT_TRUE(response.body.empty()) << "a part of a body is never returned as the whole";
    EXPECT_FALSE(response.error.empty());
}

// A server that keeps sending, just fast enough never to count as stalled, is cut off by the
// deadline of the whole transfer like any other failed fetch.
TEST_F(HttpFetchTest, ADripThatNeverStallsEndsAtTheDeadline) {
    HttpClientOptions options;
    options.limits.totalDeadlineSeconds = 1;
    useClient(options);
    // 20 bytes every 50 ms (400 B/s, above the stall limit) for 4 s, then the body is whole.
    constexpr std::size_t kChunk = 20;
    constexpr std::size_t kLength = kChunk * 80;
    server.handle("/drip.jpg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            kLength, "image/jpeg", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return sink.write(std::string(kChunk, 'd').data(), kChunk);
            });
    });

    const HttpResponse response = httpFetch(server.url("/drip.jpg"));

    EXPECT_FALSE(response.transferred);
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(httpGet(server.url("/drip.jpg")).empty());
}

TEST_F(HttpFetchTest, BodiesOverTheCapFail) {
    HttpClientOptions options;
    options.limits.maxBodyBytes = 1000;
    useClient(options);
    // With a length the cap refuses at the headers; without one, while the body arrives.
    server.serve("/exact", std::string(1000, 'a'));
    server.serve("/over", std::string(1001, 'b'));
    server.handle("/streamed", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider("application/octet-stream",
                                      [](std::size_t offset, httplib::DataSink& sink) {
                                          if (offset >= 64 * 1024) {
                                              sink.done();
                                              return true;
                                          }
                                          return sink.write(std::string(4096, 'c').data(), 4096);
                                      });
    });

    EXPECT_EQ(httpGet(server.url("/exact")).size(), 1000u);
    for (const char* path : {"/over", "/streamed"}) {
        SCOPED_TRACE(path);
        const HttpResponse response = httpFetch(server.url(path));
        EXPECT_FALSE(response.transferred);
        EXPECT_TRUE(response.body.empty());
        EXPECT_TRUE(httpGet(server.url(path)).empty());
    }
}

TEST_F(HttpFetchTest, FetchesOverTlsFromATrustedServer) {
    FixtureServer secure(FixtureServer::Scheme::Https);
    secure.serve("/secure.htm", "over tls");
    HttpClientOptions options;
    options.caFile = testing::testCertificate().certificateFile;
    useClient(options);

    EXPECT_EQ(httpGet(secure.url("/secure.htm")), bytes("over tls"));
    ASSERT_EQ(secure.requests().size(), 1u);
    EXPECT_EQ(secure.requests()[0].version, "HTTP/1.0");
}

TEST_F(HttpFetchTest, RefusesAnUntrustedCertificate) {
    FixtureServer secure(FixtureServer::Scheme::Https);
    secure.serve("/secure.htm", "over tls");

    const HttpResponse response = httpFetch(secure.url("/secure.htm"));
    EXPECT_FALSE(response.transferred);
    EXPECT_TRUE(response.body.empty());
    EXPECT_FALSE(response.error.empty());
    EXPECT_TRUE(secure.requests().empty());
}

TEST_F(HttpFetchTest, ThreadsFetchAtTheSameTime) {
    constexpr int kThreads = 8;
    constexpr int kFetches = 20;
    for (int t = 0; t < kThreads; ++t) {
        server.serve("/t" + std::to_string(t), std::string(2000 + t, static_cast<char>('a' + t)));
    }

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const Bytes expected(2000 + t, static_cast<std::uint8_t>('a' + t));
            for (int i = 0; i < kFetches; ++i) {
                if (httpGet(server.url("/t" + std::to_string(t))) != expected) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kThreads * kFetches));
}

}  // namespace
}  // namespace lansong
