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

#include "foundation/cookie_store.h"
#include "support/failing_servers.h"
#include "support/fixture_server.h"
#include "support/quick_http.h"
#include "support/temp_folder.h"
#include "support/test_certificate.h"

namespace lansong {
namespace {

using testing::failingThen;
using testing::FixtureHandler;
using testing::FixtureResponse;
using testing::FixtureServer;
using testing::quickHttpOptions;
using testing::refusingPort;
using testing::ResettingServer;
using testing::StallingHandler;

// Copies by iterators, so zero bytes inside the string are kept and the result has the string's
// full length.
Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class HttpFetchTest : public ::testing::Test {
protected:
    HttpResponse httpFetch(const std::string& address) { return client_->fetch(address); }
    HttpClient& httpClient() { return *client_; }
    Bytes httpGet(const std::string& address) { return lansong::httpGet(*client_, address); }
    // A client of the test's own limits and certificates in place of the default one.
    void useClient(const HttpClientOptions& options) {
        client_ = std::make_unique<HttpClient>(options);
    }

    FixtureServer server;

private:
    std::unique_ptr<HttpClient> client_ = std::make_unique<HttpClient>(quickHttpOptions());
};

TEST_F(HttpFetchTest, SendsTheOldBrowserRequest) {
    server.serve("/item.htm", "<html>item</html>");

    // The escape %41 stands for the letter A. It has to arrive as written, so the query is
    // compared in its raw form below.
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
    // Without this header the server has no invitation to compress, so the body can be compared
    // byte for byte.
    EXPECT_FALSE(request.hasHeader("Accept-Encoding"));
}

TEST_F(HttpFetchTest, CutsTheFragmentAndKeepsTheQuery) {
    server.serve("/desc.js", "var desc='';");

    // The fragment holds a question mark and a second hash. Cutting at the first hash leaves
    // /desc.js?t=1; looking for the last hash or the last question mark would give something else.
    EXPECT_EQ(httpGet(server.url("/desc.js?t=1#anchor?a=b#c")), bytes("var desc='';"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/desc.js?t=1");
}

TEST_F(HttpFetchTest, FollowsRedirectsToTheFinalBody) {
    // The two steps differ on purpose: the first Location is a full address with 301, the second
    // only a path with 302, which must be resolved against the address that sent it.
    server.redirect("/first", server.url("/second"), 301);
    server.redirect("/second", "/final.jpg", 302);
    server.serve("/final.jpg", "JPEG", "image/jpeg");

    EXPECT_EQ(httpGet(server.url("/first")), bytes("JPEG"));
    const HttpResponse response = httpFetch(server.url("/first"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, bytes("JPEG"));
    // Both fetches above walk the whole chain, so the last page is asked for twice; a remembered
    // redirect or body would not change the result but would show in such counts.
    EXPECT_EQ(server.requestCount("/final.jpg"), 2);
}

// What a redirect's answer says reaches the client: a Location relative or protocol-relative
// leads on, a redirect's body reaches neither the answer nor the sink, a 30x without a Location
// is the answer itself, ten are followed and an eleventh is not, and a wall is not followed.
TEST_F(HttpFetchTest, RedirectsEndAtAnAnswerTheLimitOrAWall) {
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    server.serve(
        "/moved",
        FixtureResponse{301, "text/html", "moved", {{"Location", "//" + authority + "/a/b"}}});
    server.serve("/a/b", FixtureResponse{302, "text/html", "moved", {{"Location", "../final"}}});
    server.serve("/final", "the page");
    server.serve("/nowhere", FixtureResponse{302, "text/html", "no Location", {}});
    for (int i = 0; i < 12; ++i) {
        server.redirect("/loop" + std::to_string(i), "/loop" + std::to_string(i + 1));
    }
    server.redirect("/walled", "/login.htm?back=1");
    HttpClientOptions options = quickHttpOptions();
    options.walls.redirect = [](const std::string& location) {
        return location.find("/login.htm") != std::string::npos ? Wall::login : Wall::none;
    };
    useClient(options);

    const HttpResponse followed = httpFetch(server.url("/moved"));
    EXPECT_TRUE(followed.succeeded()) << followed.error;
    EXPECT_EQ(followed.body, bytes("the page"));
    std::string sunk;
    const HttpResponse streamed = httpClient().fetchInto(
        server.url("/moved"), httpClient().fetchOptions(),
        [&sunk](const std::uint8_t* data, std::size_t length) {
            sunk.append(reinterpret_cast<const char*>(data), length);
            return true;
        },
        [] {});
    EXPECT_TRUE(streamed.succeeded()) << streamed.error;
    EXPECT_EQ(sunk, "the page");
    EXPECT_EQ(server.requestCount("/a/b"), 2);

    const HttpResponse nowhere = httpFetch(server.url("/nowhere"));
    EXPECT_TRUE(nowhere.transferred);
    EXPECT_EQ(nowhere.status, 302);
    EXPECT_EQ(nowhere.failure, FetchFailure::httpStatus);
    EXPECT_EQ(nowhere.body, bytes("no Location"));

    const HttpResponse looping = httpFetch(server.url("/loop0"));
    EXPECT_FALSE(looping.transferred);
    EXPECT_EQ(looping.failure, FetchFailure::other);
    EXPECT_FALSE(looping.error.empty());
    EXPECT_EQ(server.requestCount("/loop10"), 1);
    EXPECT_EQ(server.requestCount("/loop11"), 0);

    const HttpResponse walled = httpFetch(server.url("/walled"));
    EXPECT_EQ(walled.failure, FetchFailure::wall);
    EXPECT_EQ(walled.wall, Wall::login);
    EXPECT_EQ(walled.wallAddress, server.url("/login.htm?back=1"));
    EXPECT_EQ(walled.tries, 1);
    EXPECT_EQ(server.requestCount("/login.htm"), 0);
}

TEST_F(HttpFetchTest, ErrorStatusGivesEmptyBytesButFetchKeepsTheBody) {
    const std::string page = "<html><body>no such item</body></html>";
    server.serve("/gone.htm", FixtureResponse{404, "text/html", page, {}});

    // The short form drops the error page, so a caller can't mistake its HTML for the item. The
    // full response below still has it.
    EXPECT_TRUE(httpGet(server.url("/gone.htm")).empty());

    const HttpResponse response = httpFetch(server.url("/gone.htm"));
    // A 404 counts as transferred because the answer arrived whole; the failure field is what
    // tells that the status was bad.
    EXPECT_TRUE(response.transferred);
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.body, bytes(page));
    EXPECT_EQ(response.failure, FetchFailure::httpStatus);
    EXPECT_EQ(response.tries, 1) << "a missing page is not tried again";
}

TEST_F(HttpFetchTest, ReturnsABodyWithZeroBytesWhole) {
    // The length is given because the constructor from a plain literal would stop at the first
    // zero, after the 6 characters of GIF89a. Counted out: 6, then 6 bytes from the first zero to
    // the last, then the 4 of tail, 16 in all.
    const std::string picture("GIF89a\0\0\x01\0\xFF\0tail", 16);
    server.serve("/p.gif", picture, "image/gif");

    const Bytes body = httpGet(server.url("/p.gif"));
    EXPECT_EQ(body.size(), 16u);
    EXPECT_EQ(body, bytes(picture));
}

TEST_F(HttpFetchTest, EmptyBodyIsASuccessWithNothing) {
    server.serve("/empty.txt", "", "text/plain");

    // Uses the full response because empty bytes alone look the same as a failure; transferred and
    // the status make the difference.
    const HttpResponse response = httpFetch(server.url("/empty.txt"));
    EXPECT_TRUE(response.transferred);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
}

TEST_F(HttpFetchTest, AddressesThatAreNotHttpMakeNoRequest) {
    server.serve("/x", "must not be fetched");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    // Apart from the empty one and the local file, these name the running server and a page it
    // serves, so what stops them is the missing or foreign scheme and not an unreachable host. The
    // last has a good address, but behind a hash, where it is only a fragment.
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
        EXPECT_EQ(response.failure, FetchFailure::notHttp);
    }
    // Checked once after the loop, over both ways of fetching: a single request from one of the
    // addresses would show here.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpFetchTest, GivesUpOnAStalledTransfer) {
    // Starts from the default options and not the quick ones, then allows one second without
    // progress. With no retries the stall is waited out only once.
    HttpClientOptions options;
    options.limits.stallSeconds = 1;
    options.retry.retries = 0;
    useClient(options);
    StallingHandler stall;
    server.handle("/slow.jpg", stall);

    const HttpResponse response = httpFetch(server.url("/slow.jpg"));
    stall.release();

    EXPECT_FALSE(response.transferred);
    EXPECT_TRUE(response.body.empty()) << "a part of a body is never returned as the whole";
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.failure, FetchFailure::timedOut);
}

// A server that keeps sending, just fast enough never to count as stalled, is cut off by the
// deadline of the whole transfer like any other failed fetch.
TEST_F(HttpFetchTest, ADripThatNeverStallsEndsAtTheDeadline) {
    // Only the total deadline is lowered; the stall limit keeps its default, so that the drip
    // passes it and the deadline is what ends the transfer.
    HttpClientOptions options;
    options.limits.totalDeadlineSeconds = 1;
    useClient(options);
    // 20 bytes every 50 ms (400 B/s, above the stall limit) for 4 s, then the body is whole.
    constexpr std::size_t kChunk = 20;
    // 80 chunks of 20 bytes make 1600 bytes. After the one second allowed only about 400 have been
    // sent, so the fetch must end with most of the announced length still to come.
    constexpr std::size_t kLength = kChunk * 80;
    server.handle("/drip.jpg", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            kLength, "image/jpeg", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                // The temporary string lives until the end of this full expression, so its data is
                // still valid while write runs.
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
    // The cap is inclusive: a body of 1000 bytes passes and one of 1001 fails.
    options.limits.maxBodyBytes = 1000;
    useClient(options);
    // With a length the cap refuses at the headers; without one, while the body arrives.
    server.serve("/exact", std::string(1000, 'a'));
    server.serve("/over", std::string(1001, 'b'));
    server.handle("/streamed", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider("application/octet-stream",
                                      [](std::size_t offset, httplib::DataSink& sink) {
                                          // Sends 16 chunks of 4096 bytes and then ends. The first
                                          // chunk alone is over the cap of 1000, so the client has
                                          // to stop long before the end.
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
        EXPECT_EQ(response.failure, FetchFailure::tooLarge);
        // Another try would bring the same oversized body, so this failure is final even with the
        // retry policy left at its default.
        EXPECT_EQ(response.tries, 1);
        EXPECT_TRUE(httpGet(server.url(path)).empty());
    }
}

// The file's certificate is trusted, and so is a chain that the server sends up to it, from
// several connections at once: they share one store.
TEST_F(HttpFetchTest, FetchesOverTlsFromATrustedServer) {
    const testing::TestCertificate& ca = testing::testCertificate();
    testing::CertificateOrder signedByCa;
    signedByCa.issuer = &ca;
    FixtureServer selfSigned(FixtureServer::Scheme::Https);
    FixtureServer chained(testing::makeTestCertificate(signedByCa));
    selfSigned.serve("/secure.htm", "over tls");
    chained.serve("/secure.htm", "over tls");
    HttpClientOptions options;
    options.caFile = ca.certificateFile;
    useClient(options);

    EXPECT_EQ(httpGet(selfSigned.url("/secure.htm")), bytes("over tls"));
    ASSERT_EQ(selfSigned.requests().size(), 1u);
    EXPECT_EQ(selfSigned.requests()[0].version, "HTTP/1.0");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 3; ++i) {
                if (httpGet(chained.url("/secure.htm")) != bytes("over tls")) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(chained.requests().size(), 12u);
}

// A refused certificate says what is wrong with it, is not tried again, and nothing is asked.
TEST_F(HttpFetchTest, ARefusedCertificateSaysWhatIsWrongWithIt) {
    const testing::TestCertificate& ca = testing::testCertificate();
    const testing::TestCertificate otherCa = testing::makeTestCertificate({});
    const auto made = [](const testing::TestCertificate* issuer, std::string names, long from,
                         long to) {
        testing::CertificateOrder order;
        order.issuer = issuer;
        order.names = std::move(names);
        order.validFromSeconds = from;
        order.validToSeconds = to;
        return testing::makeTestCertificate(order);
    };
    constexpr long kDay = 24L * 60 * 60;
    const std::string local = "IP:127.0.0.1,DNS:localhost";
    const struct {
        const char* what;
        testing::TestCertificate served;
        std::string trusted;  // empty: the system's store
        FetchFailure failure;
    } cases[] = {
        {"its own CA, unknown to the system", ca, "", FetchFailure::certificateUntrusted},
        {"a chain up to another CA", made(&otherCa, local, -kDay, kDay), ca.certificateFile,
         FetchFailure::certificateUntrusted},
        {"for another host", made(&ca, "DNS:shop.example", -kDay, kDay), ca.certificateFile,
         FetchFailure::certificateNameMismatch},
        {"past its end", made(&ca, local, -2 * kDay, -kDay), ca.certificateFile,
         FetchFailure::certificateExpired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureServer secure(c.served);
        secure.serve("/secure.htm", "over tls");
        HttpClientOptions options = quickHttpOptions();
        options.caFile = c.trusted;
        useClient(options);

        const HttpResponse response = httpFetch(secure.url("/secure.htm"));
        EXPECT_FALSE(response.transferred);
        EXPECT_TRUE(response.body.empty());
        EXPECT_FALSE(response.error.empty());
        EXPECT_EQ(response.failure, c.failure) << response.error;
        EXPECT_EQ(response.tries, 1);
        EXPECT_TRUE(secure.requests().empty());
    }
}

// A certificate file that can't be read trusts nothing; the fetch fails, it does not hang.
TEST_F(HttpFetchTest, AMissingCertificateFileRefusesEveryServer) {
    FixtureServer secure(FixtureServer::Scheme::Https);
    secure.serve("/secure.htm", "over tls");
    testing::TempFolder folder;
    HttpClientOptions options = quickHttpOptions();
    options.caFile = folder.native("none.pem");
    useClient(options);

    const HttpResponse response = httpFetch(secure.url("/secure.htm"));
    EXPECT_FALSE(response.transferred);
    EXPECT_EQ(response.failure, FetchFailure::tls) << response.error;
    EXPECT_TRUE(secure.requests().empty());
}

TEST_F(HttpFetchTest, ThreadsFetchAtTheSameTime) {
    constexpr int kThreads = 8;
    constexpr int kFetches = 20;
    for (int t = 0; t < kThreads; ++t) {
        // Body length and letter both depend on the thread: thread 3 expects 2003 times the letter
        // d. A body handed to the wrong thread, or mixed from two, can't match.
        server.serve("/t" + std::to_string(t), std::string(2000 + t, static_cast<char>('a' + t)));
    }

    // Atomic because the threads add to it at the same time.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread's number is captured by value, as the loop changes it while the threads run.
        // The rest is captured by reference and outlives them, because they are joined below.
        threads.emplace_back([&, t] {
            const Bytes expected(2000 + t, static_cast<std::uint8_t>('a' + t));
            for (int i = 0; i < kFetches; ++i) {
                if (httpGet(server.url("/t" + std::to_string(t))) != expected) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(wrong.load(), 0);
    // Exactly 8 times 20, so 160 requests: more would mean that some fetch needed a retry, even if
    // its bytes came out right in the end.
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kThreads * kFetches));
}

// What each try brought, as the observer heard of it.
struct HeardRetry {
    // The number of the try about to start, counted from 1, so the first notice carries 2.
    int nextTry;
    std::chrono::milliseconds delay;
    FetchFailure failure;
    long status;
};

// Adds a client of its own beside the base's private one. The inherited httpGet and httpFetch
// still go through the base's client and are not heard.
class RetryTest : public HttpFetchTest {
protected:
    // Takes the client's own fetch options and changes only the number of retries and the
    // observer. Retries come on top of the first try, so the default of 2 allows 3 tries. Notices
    // pile up over several calls; a test that counts them after an earlier fetch has to clear them
    // first.
    HttpResponse fetchHearing(const std::string& address, int retries = 2) {
        FetchOptions options = client().fetchOptions();
        options.retries = retries;
        options.onRetry = [this](const RetryNotice& notice) {
            // Copies the four values out, so that nothing here depends on how long the notice or
            // its failed response lives.
            heard.push_back(
                {notice.nextTry, notice.delay, notice.failed.failure, notice.failed.status});
        };
        return client().fetch(address, options);
    }
    HttpClient& client() {
        // Built at the first call and kept, so later fetches of the same test share one client.
        if (!own_) own_ = std::make_unique<HttpClient>(quickHttpOptions());
        return *own_;
    }

    std::vector<HeardRetry> heard;

private:
    std::unique_ptr<HttpClient> own_;
};

TEST_F(RetryTest, PassingFailuresAreTriedAgainAfterTheDelaysOthersAreFinal) {
    using std::chrono::milliseconds;
    const std::string picture = "JPEG";
    struct Case {
        const char* what;
        FixtureHandler handler;
        bool succeeds;
        int tries;
        FetchFailure failure;  // of the first try
    };
    // Answers the given number of requests with the error status and then with the picture. A
    // final status thus has a good answer waiting behind it, which a wrong extra try would reach.
    const auto failing = [&](int failures, int status) {
        return failingThen(failures, status, {}, FixtureResponse{200, "image/jpeg", picture, {}});
    };
    // With 2 retries allowed, two 502 answers still leave the third try to succeed, while three
    // 504 answers use up the tries. For 404 and 403 one try is expected, although the second would
    // have brought the picture.
    const Case cases[] = {
        {"503 then 200", failing(1, 503), true, 2, FetchFailure::httpStatus},
        {"500 then 200", failing(1, 500), true, 2, FetchFailure::httpStatus},
        {"502 twice then 200", failing(2, 502), true, 3, FetchFailure::httpStatus},
        {"408", failing(1, 408), true, 2, FetchFailure::httpStatus},
        {"504 three times", failing(3, 504), false, 3, FetchFailure::httpStatus},
        {"404 is final", failing(1, 404), false, 1, FetchFailure::httpStatus},
        {"403 is final", failing(1, 403), false, 1, FetchFailure::httpStatus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so notices and recorded requests are emptied to make the
        // counts below belong to this case alone.
        heard.clear();
        server.clearRequests();
        server.handle("/p.jpg", c.handler);

        const HttpResponse response = fetchHearing(server.url("/p.jpg"));

        EXPECT_EQ(response.succeeded(), c.succeeds);
        EXPECT_EQ(response.tries, c.tries);
        EXPECT_EQ(server.requestCount("/p.jpg"), c.tries);
        if (c.succeeds) {
            EXPECT_EQ(response.body, bytes(picture));
        }
        // One notice fewer than tries: none is given after the last try, whether it succeeded or
        // not. The 504 case has 3 tries and 2 notices.
        ASSERT_EQ(heard.size(), static_cast<std::size_t>(c.tries - 1));
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].nextTry, static_cast<int>(i) + 2);
            // The wait grows from 10 to 30 milliseconds; the observer hears the planned wait, so
            // no clock is needed here.
            EXPECT_EQ(heard[i].delay, i == 0 ? milliseconds(10) : milliseconds(30));
            EXPECT_EQ(heard[i].failure, c.failure);
        }
    }
}

TEST_F(RetryTest, TransportFailuresNameTheirReasonAndPassingOnesAreTriedAgain) {
    // The first server breaks one connection and then answers; the second breaks 99, far more than
    // the 3 tries allowed, so it never gets to its body.
    ResettingServer resetOnce(1, "ok", "text/plain");
    ResettingServer resetAlways(99, "never");
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusingPort()) + "/p.jpg";

    const HttpResponse recovered = fetchHearing(resetOnce.url("/p.jpg"));
    EXPECT_TRUE(recovered.succeeded());
    EXPECT_EQ(recovered.body, bytes("ok"));
    EXPECT_EQ(recovered.tries, 2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].failure, FetchFailure::reset);

    const HttpResponse broken = fetchHearing(resetAlways.url("/p.jpg"));
    EXPECT_FALSE(broken.succeeded());
    EXPECT_EQ(broken.failure, FetchFailure::reset);
    EXPECT_EQ(broken.tries, 3);
    // Counted at the server: each try made a new connection.
    EXPECT_EQ(resetAlways.connections(), 3);

    const HttpResponse none = fetchHearing(refused);
    EXPECT_EQ(none.failure, FetchFailure::refused);
    EXPECT_EQ(none.tries, 3);

    // The fetches above left notices of their own, 1 from the recovered one and 2 from each of the
    // two that failed, so the list must be emptied before checking that no retry was announced.
    heard.clear();
    const HttpResponse once = fetchHearing(refused, 0);
    EXPECT_EQ(once.failure, FetchFailure::refused);
    EXPECT_EQ(once.tries, 1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RetryTest, ARetryAfterUpToTheLongestIsWaitedForALongerOneEndsTheTries) {
    const FixtureResponse picture{200, "image/jpeg", "JPEG", {}};
    // The server asks for 1 second here and for 60 on the other page. The first replaces the usual
    // short delay; the second is longer than the client will wait, so it gives up at once.
    server.handle("/soon.jpg", failingThen(1, 429, {{"Retry-After", "1"}}, picture));
    server.handle("/late.jpg", failingThen(1, 503, {{"Retry-After", "60"}}, picture));

    const auto before = std::chrono::steady_clock::now();
    const HttpResponse soon = fetchHearing(server.url("/soon.jpg"));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_TRUE(soon.succeeded());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].delay, std::chrono::seconds(1));
    EXPECT_EQ(heard[0].status, 429);
    // The notice only tells the planned delay; the steady clock shows that the client really
    // waited it out before the second try.
    EXPECT_GE(waited, std::chrono::seconds(1));

    heard.clear();
    const HttpResponse late = fetchHearing(server.url("/late.jpg"));
    // A 503 is normally tried again, so the single try here comes from the long wait asked for.
    // The caller still gets that number and can come back later.
    EXPECT_EQ(late.status, 503);
    EXPECT_EQ(late.retryAfterSeconds, 60);
    EXPECT_EQ(late.tries, 1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RetryTest, TheClientsPolicySetsTheTriesOfAPlainFetch) {
    HttpClientOptions options = quickHttpOptions();
    options.retry.retries = 0;
    HttpClient once(options);
    server.handle("/p.jpg", failingThen(1, 503, {}, FixtureResponse{200, "image/jpeg", "J", {}}));

    EXPECT_EQ(httpGet(server.url("/p.jpg")).size(), 1u) << "two tries with the default";
    // A second path gives the other client its own first failure and its own request count, apart
    // from the fetch above.
    server.handle("/q.jpg", failingThen(1, 503, {}, FixtureResponse{200, "image/jpeg", "J", {}}));
    EXPECT_TRUE(lansong::httpGet(once, server.url("/q.jpg")).empty());
    EXPECT_EQ(server.requestCount("/q.jpg"), 1);
}

TEST(HostOfAddressTest, TheHostInLowerCaseWithoutUserPortOrPath) {
    // The host ends at a port, path, query or fragment, whichever comes first. A bracketed IPv6
    // address keeps its brackets, and the colons inside are not taken for a port. The scheme is
    // matched without regard to case, and an address with another scheme or none gives an empty
    // host.
    const std::pair<const char*, const char*> cases[] = {
        {"http://Item.TaoBao.com/item.htm?id=1", "item.taobao.com"},
        {"HTTPS://img.alicdn.com:8443/a.jpg", "img.alicdn.com"},
        {"http://user:pw@127.0.0.1:80/x", "127.0.0.1"},
        {"http://[::1]:8080/x", "[::1]"},
        {"http://host?x=1", "host"},
        {"http://host#top", "host"},
        {"ftp://host/x", ""},
        {"host/x", ""},
        {"", ""},
    };
    for (const auto& [address, host] : cases) EXPECT_EQ(hostOfAddress(address), host) << address;
}

TEST_F(HttpFetchTest, RequestsToOneHostKeepTheWaitBetweenThemOtherHostsDoNot) {
    using SteadyClock = std::chrono::steady_clock;
    // The handler runs on the server's side, on other threads than the test, so the list of
    // arrivals is guarded.
    std::mutex mutex;
    std::vector<SteadyClock::time_point> arrivals;
    server.handle("/p.jpg", [&](const httplib::Request&, httplib::Response& response) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            arrivals.push_back(SteadyClock::now());
        }
        response.set_content("J", "image/jpeg");
    });
    HttpClientOptions options = quickHttpOptions();
    options.hostWait = std::chrono::milliseconds(150);
    useClient(options);

    // 127.0.0.1 and localhost are two hosts to the client, though one server.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(httpGet(server.url("/p.jpg")).empty());
    const auto beforeOther = SteadyClock::now();
    const std::string other = "http://localhost:" + std::to_string(server.port()) + "/p.jpg";
    EXPECT_FALSE(httpGet(other).empty());
    const auto otherTook = SteadyClock::now() - beforeOther;

    ASSERT_EQ(arrivals.size(), 4u);
    // Compares only the first three arrivals, which went to the same host; the fourth came by the
    // other name and owes no wait.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_GE(arrivals[i] - arrivals[i - 1], std::chrono::milliseconds(150)) << i;
    }
    // Not held back by the wait of the other host (a generous bound: the machine may be busy).
    EXPECT_LT(otherTook, std::chrono::milliseconds(150) + std::chrono::seconds(2));
}

TEST_F(HttpFetchTest, CookiesOfTheFileGoOnlyToTheirHostAndTheFileIsNeverWritten) {
    testing::TempFolder folder;
    const std::string file = folder.native("cookies.txt");
    // The fields, parted by tabs, are domain, whether subdomains match, path, whether TLS is
    // required, expiry (0 for a session cookie), name and value. Of the three cookies one fits the
    // whole host, one only paths under /only/, and one belongs to another site and must not be
    // sent.
    const std::string content =
        "# Netscape HTTP Cookie File\n"
        "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n"
        "127.0.0.1\tFALSE\t/only/\tFALSE\t0\tnarrow\tx\n"
        ".taobao.com\tTRUE\t/\tFALSE\t0\telsewhere\tno\n";
    testing::writeNativeFile(file, content);
    server.serve("/item.htm", "page");
    server.serve("/only/item.htm", "page");
    server.serve("/sets.htm", FixtureResponse{200, "text/html", "page", {{"Set-Cookie", "new=1"}}});
    HttpClientOptions options = quickHttpOptions();
    options.cookieFile = file;
    useClient(options);

    EXPECT_FALSE(httpGet(server.url("/item.htm")).empty());
    EXPECT_FALSE(httpGet(server.url("/only/item.htm")).empty());
    EXPECT_FALSE(
        httpGet("http://localhost:" + std::to_string(server.port()) + "/item.htm").empty());
    EXPECT_FALSE(httpGet(server.url("/sets.htm")).empty());
    // Replacing the client here destroys the old one, so a write at its closing would already be
    // in the file when it is compared below. The cookie set by the last page makes such a write
    // worth looking for.
    useClient(quickHttpOptions());  // the client that read the file is gone

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Cookie"), "session=abc123");
    // The cookie with the longer path goes first, although it stands later in the file.
    EXPECT_EQ(requests[1].header("Cookie"), "narrow=x; session=abc123");
    EXPECT_FALSE(requests[2].hasHeader("Cookie")) << "localhost is not 127.0.0.1";
    EXPECT_EQ(testing::readNativeFile(file), content);
}

// Each step of a redirect carries the cookies of its own address, with those set on the way;
// the redirects' bodies are no part of the answer.
TEST_F(HttpFetchTest, EachRedirectStepCarriesItsOwnCookies) {
    testing::TempFolder folder;
    const std::string file = folder.native("cookies.txt");
    testing::writeNativeFile(file,
                             "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n"
                             "localhost\tFALSE\t/\tFALSE\t0\tlocal\ty\n");
    const std::string local = "http://localhost:" + std::to_string(server.port());
    server.serve("/hop1", FixtureResponse{
                              302,
                              "text/html",
                              "moved",
                              {{"Set-Cookie", "fresh=1; Path=/"}, {"Location", local + "/hop2"}}});
    server.serve("/hop2",
                 FixtureResponse{301,
                                 "text/html",
                                 "moved",
                                 {{"Set-Cookie", "there=2"}, {"Location", server.url("/final")}}});
    server.serve("/final", "the page");
    HttpClientOptions options = quickHttpOptions();
    options.cookieFile = file;
    useClient(options);

    const HttpResponse response = httpFetch(server.url("/hop1"));

    EXPECT_TRUE(response.succeeded()) << response.error;
    EXPECT_EQ(response.body, bytes("the page"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].header("Cookie"), "session=abc123");
    // The cookie set by the first hop is missing here, since it belongs to 127.0.0.1.
    EXPECT_EQ(requests[1].header("Cookie"), "local=y");
    // Back on the first host, the cookie set two steps earlier is sent along, and the one set by
    // localhost is not.
    EXPECT_EQ(requests[2].header("Cookie"), "session=abc123; fresh=1");
    // A separate fetch on the same client shows that the cookie set in the middle of the chain was
    // kept for localhost.
    EXPECT_EQ(httpFetch(local + "/final").status, 200);
    EXPECT_EQ(server.requests().back().header("Cookie"), "local=y; there=2");
}

// A source (a browser's profile) is asked once per host, as the client first reaches it; the
// file's cookies and those the sites set stay ahead of its own.
TEST_F(HttpFetchTest, ACookieSourceIsAskedOncePerHost) {
    // Notes each host it is asked for and offers the same two cookies to whichever host that is.
    struct Source : CookieSource {
        std::vector<Cookie> cookiesFor(const std::string& host) override {
            asked.push_back(host);
            Cookie fromBrowser{host, false, "/", false, 0, "browser", "b"};
            Cookie sameAsFile{host, false, "/", false, 0, "session", "old"};
            return {fromBrowser, sameAsFile};
        }
        std::vector<std::string> asked;
    };
    // Shared between the test and the client's options, so the test can still read the list of
    // asked hosts after the fetches.
    const auto source = std::make_shared<Source>();
    testing::TempFolder folder;
    const std::string file = folder.native("cookies.txt");
    testing::writeNativeFile(file, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tabc123\n");
    server.serve("/item.htm", "page");
    server.serve("/sets.htm",
                 FixtureResponse{200, "text/html", "page", {{"Set-Cookie", "browser=new"}}});
    HttpClientOptions options = quickHttpOptions();
    options.cookieFile = file;
    options.cookieSource = source;
    useClient(options);
    const std::string local = "http://localhost:" + std::to_string(server.port());

    EXPECT_FALSE(httpGet(server.url("/item.htm")).empty());
    EXPECT_FALSE(httpGet(server.url("/sets.htm")).empty());
    EXPECT_FALSE(httpGet(server.url("/item.htm")).empty());
    EXPECT_FALSE(httpGet(local + "/item.htm").empty());

    EXPECT_EQ(source->asked, (std::vector<std::string>{"127.0.0.1", "localhost"}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].header("Cookie"), "session=abc123; browser=b");
    // The page fetched in between set this cookie anew, and the site's value has taken the place
    // of the source's.
    EXPECT_EQ(requests[2].header("Cookie"), "session=abc123; browser=new");
    EXPECT_EQ(requests[3].header("Cookie"), "browser=b; session=old");
}

TEST_F(HttpFetchTest, WithoutACookieFileNoCookieIsSentOrKept) {
    server.serve("/sets.htm", FixtureResponse{200, "text/html", "page", {{"Set-Cookie", "new=1"}}});
    EXPECT_FALSE(httpGet(server.url("/sets.htm")).empty());
    // The second fetch is the telling one: a client that kept the cookie from the first answer
    // would send it now.
    EXPECT_FALSE(httpGet(server.url("/sets.htm")).empty());
    for (const auto& request : server.requests()) EXPECT_FALSE(request.hasHeader("Cookie"));
}

}  // namespace
}  // namespace lansong
