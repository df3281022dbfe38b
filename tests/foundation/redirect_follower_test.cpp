#include "foundation/redirect_follower.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cookie_store.h"

namespace lansong {
namespace {

// RFC 3986's examples (5.4), and what a shop's Location holds besides: blanks around it,
// bytes outside ASCII, a fragment, another scheme.
TEST(RedirectTargetTest, ALocationIsMadeWholeAgainstTheAddressItCameFrom) {
    const std::string base = "http://a/b/c/d;p?q";
    const std::pair<const char*, const char*> cases[] = {
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"//g/h?x", "http://g/h?x"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q"},
        {"g#s", "http://a/b/c/g"},
        {";x", "http://a/b/c/;x"},
        {".", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"https://login.taobao.com/member/login.jhtml?redirectURL=x",
         "https://login.taobao.com/member/login.jhtml?redirectURL=x"},
        {"HTTP://Shop.Example/x/../y", "HTTP://Shop.Example/y"},
        {"  /g\t", "http://a/g"},
        {"/图 片.jpg?名=值", "http://a/%E5%9B%BE%20%E7%89%87.jpg?%E5%90%8D=%E5%80%BC"},
        {"ftp://files.example/a", "ftp://files.example/a"},
        {"", ""},
        {" \t", ""},
    };
    for (const auto& [location, target] : cases) {
        EXPECT_EQ(redirectTarget(base, location), target) << location;
    }
    EXPECT_EQ(redirectTarget("https://a.example", "b"), "https://a.example/b");
    EXPECT_EQ(redirectTarget("https://a.example/x", "//cdn.example/p.jpg"),
              "https://cdn.example/p.jpg");
}

// A transport that answers each address as a script says, and notes what it was asked.
class ScriptedTransport final : public HttpTransport {
public:
    struct Answer {
        long status = 200;
        std::string location;
        std::string body;
        std::vector<std::string> setCookies;
        FetchFailure failure = FetchFailure::none;
    };
    struct Asked {
        std::string url;
        std::string cookieHeader;
        bool keepsSetCookies;
        bool toSink;
    };

    explicit ScriptedTransport(std::map<std::string, Answer> script) : script_(std::move(script)) {}

    HttpHop send(const HttpHopRequest& request) override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            asked_.push_back({request.url, request.cookieHeader, request.keepsSetCookies,
                              request.sink != nullptr});
        }
        HttpHop hop;
        const auto found = script_.find(request.url);
        if (found == script_.end()) {
            hop.response.failure = FetchFailure::nameNotFound;
            hop.response.error = "not in the script";
            return hop;
        }
        const Answer& answer = found->second;
        if (answer.failure != FetchFailure::none) {
            hop.response.failure = answer.failure;
            hop.response.error = "scripted failure";
            return hop;
        }
        hop.response.transferred = true;
        hop.response.status = answer.status;
        hop.location = answer.location;
        if (request.keepsSetCookies) hop.setCookies = answer.setCookies;
        if (!isFollowedRedirect(answer.status, answer.location)) {
            const auto* data = reinterpret_cast<const std::uint8_t*>(answer.body.data());
            if (request.sink != nullptr) {
                (*request.sink)(data, answer.body.size());
            } else {
                hop.response.body.assign(data, data + answer.body.size());
            }
        }
        return hop;
    }

    std::vector<Asked> asked() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_;
    }

private:
    const std::map<std::string, Answer> script_;
    mutable std::mutex mutex_;
    std::vector<Asked> asked_;
};

using Answer = ScriptedTransport::Answer;

Answer says(long status, std::string location, std::string body,
            std::vector<std::string> setCookies = {}) {
    return Answer{status, std::move(location), std::move(body), std::move(setCookies),
                  FetchFailure::none};
}

Answer fails(FetchFailure failure) {
    return Answer{0, "", "", {}, failure};
}

Wall loginIsAWall(const std::string& location) {
    return location.rfind("https://login.example/", 0) == 0 ? Wall::login : Wall::none;
}

TEST(RedirectFollowerTest, FollowsToTheAnswerThatIsNoRedirect) {
    std::map<std::string, Answer> longChain;
    for (int i = 0; i < 12; ++i) {
        longChain["http://a.example/r" + std::to_string(i)] =
            says(302, "/r" + std::to_string(i + 1), "moved");
    }
    struct Case {
        const char* what;
        std::map<std::string, Answer> script;
        std::string address;
        std::vector<std::string> asked;
        FetchFailure failure;
        long status;
        std::string body;
        std::string wallAddress;
    };
    const Case cases[] = {
        {"relative, protocol-relative and absolute",
         {{"http://a.example/x/1", says(301, "2", "moved")},
          {"http://a.example/x/2", says(302, "//b.example/y z", "moved")},
          {"http://b.example/y%20z", says(303, "HTTP://c.example/../z?q=1#part", "moved")},
          {"HTTP://c.example/z?q=1", says(307, "?q=2", "moved")},
          {"HTTP://c.example/z?q=2", says(308, "/final", "moved")},
          {"HTTP://c.example/final", says(200, "", "the answer")}},
         "http://a.example/x/1#top",
         {"http://a.example/x/1", "http://a.example/x/2", "http://b.example/y%20z",
          "HTTP://c.example/z?q=1", "HTTP://c.example/z?q=2", "HTTP://c.example/final"},
         FetchFailure::none,
         200,
         "the answer",
         ""},
        {"ten are followed, an eleventh is not",
         longChain,
         "http://a.example/r0",
         {"http://a.example/r0", "http://a.example/r1", "http://a.example/r2",
          "http://a.example/r3", "http://a.example/r4", "http://a.example/r5",
          "http://a.example/r6", "http://a.example/r7", "http://a.example/r8",
          "http://a.example/r9", "http://a.example/r10"},
         FetchFailure::other,
         302,
         "",
         ""},
        {"a redirect to a wall is not followed",
         {{"http://a.example/item", says(302, "https://login.example/in?back=1", "moved")}},
         "http://a.example/item",
         {"http://a.example/item"},
         FetchFailure::wall,
         302,
         "",
         "https://login.example/in?back=1"},
        {"a wall's address made whole first",
         {{"https://login.example/item", says(302, "in", "moved")}},
         "https://login.example/item",
         {"https://login.example/item"},
         FetchFailure::wall,
         302,
         "",
         "https://login.example/in"},
        {"a 30x without a Location is the answer itself",
         {{"http://a.example/x", says(302, "", "no Location here")}},
         "http://a.example/x",
         {"http://a.example/x"},
         FetchFailure::none,
         302,
         "no Location here",
         ""},
        {"a Location of blanks is none",
         {{"http://a.example/x", says(301, " ", "blank")}},
         "http://a.example/x",
         {"http://a.example/x"},
         FetchFailure::none,
         301,
         "blank",
         ""},
        {"another status with a Location is the answer",
         {{"http://a.example/x", says(300, "/y", "choices")}},
         "http://a.example/x",
         {"http://a.example/x"},
         FetchFailure::none,
         300,
         "choices",
         ""},
        {"a redirect to another scheme is not followed",
         {{"http://a.example/x", says(302, "ftp://a.example/x", "moved")}},
         "http://a.example/x",
         {"http://a.example/x"},
         FetchFailure::other,
         302,
         "",
         ""},
        {"a hop that fails is the answer",
         {{"http://a.example/x", says(302, "http://b.example/y", "moved")},
          {"http://b.example/y", fails(FetchFailure::refused)}},
         "http://a.example/x",
         {"http://a.example/x", "http://b.example/y"},
         FetchFailure::refused,
         0,
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(streamed ? "to a sink" : "kept");
            auto transport = std::make_unique<ScriptedTransport>(c.script);
            const ScriptedTransport& scripted = *transport;
            const RedirectFollower follower(std::move(transport), nullptr, loginIsAWall);
            std::string sunk;
            const BodySink sink = [&sunk](const std::uint8_t* data, std::size_t length) {
                sunk.append(reinterpret_cast<const char*>(data), length);
                return true;
            };

            const HttpResponse response =
                follower.get(c.address, HttpLimits{}, streamed ? &sink : nullptr);

            std::vector<std::string> asked;
            for (const auto& request : scripted.asked()) {
                asked.push_back(request.url);
                EXPECT_EQ(request.toSink, streamed);
                EXPECT_FALSE(request.keepsSetCookies);
                EXPECT_EQ(request.cookieHeader, "");
            }
            EXPECT_EQ(asked, c.asked);
            EXPECT_EQ(response.failure, c.failure) << response.error;
            EXPECT_EQ(response.transferred, c.failure == FetchFailure::none);
            if (c.failure != FetchFailure::none) {
                EXPECT_FALSE(response.error.empty());
            }
            EXPECT_EQ(response.status, c.status);
            EXPECT_EQ(streamed ? sunk : std::string(response.body.begin(), response.body.end()),
                      c.body);
            if (streamed) {
                EXPECT_TRUE(response.body.empty());
            }
            EXPECT_EQ(response.wall, c.failure == FetchFailure::wall ? Wall::login : Wall::none);
            EXPECT_EQ(response.wallAddress, c.wallAddress);
        }
    }
}

// Each hop carries the cookies of its own address, with those set on the way before it.
TEST(RedirectFollowerTest, EachHopCarriesTheCookiesOfItsOwnAddress) {
    auto transport = std::make_unique<ScriptedTransport>(std::map<std::string, Answer>{
        {"http://a.example/1", says(302, "http://b.example/2", "", {"fresh=1; Path=/"})},
        {"http://b.example/2", says(301, "http://a.example/3", "", {"there=2"})},
        {"http://a.example/3", says(200, "", "page", {"last=3"})},
        {"http://b.example/4", says(200, "", "page")},
    });
    const ScriptedTransport& scripted = *transport;
    std::vector<Cookie> file = {{"a.example", false, "/", false, 0, "session", "abc"},
                                {"b.example", false, "/", false, 0, "local", "y"}};
    const RedirectFollower follower(std::move(transport),
                                    std::make_unique<CookieStore>(std::move(file), nullptr), {});

    EXPECT_TRUE(follower.get("http://a.example/1", HttpLimits{}, nullptr).transferred);
    EXPECT_TRUE(follower.get("http://b.example/4", HttpLimits{}, nullptr).transferred);

    const auto asked = scripted.asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].cookieHeader, "session=abc");
    EXPECT_EQ(asked[1].cookieHeader, "local=y");
    EXPECT_EQ(asked[2].cookieHeader, "session=abc; fresh=1");
    EXPECT_EQ(asked[3].cookieHeader, "local=y; there=2");
    for (const auto& request : asked) EXPECT_TRUE(request.keepsSetCookies);
}

}  // namespace
}  // namespace lansong
