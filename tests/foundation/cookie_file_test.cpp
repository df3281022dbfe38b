/*
 * Follows cookies from the text of a Netscape cookie file to the Cookie header of a request.
 * readCookieFile turns the text into a list, a CookieJar is built from that list, takeSetCookie
 * adds, replaces or removes entries, and headerFor picks those that fit an address. The time is
 * passed to these calls as seconds, so the results don't depend on the system clock. Each test
 * builds its own cookies and can run alone. The last test checks the reader of HTTP dates by
 * itself.
 */
#include "foundation/cookie_file.h"

#include <gtest/gtest.h>

#include <string>

namespace lansong {
namespace {

// Lies between the two dated expiries in kFile: 1700000000 has passed and 1900000000 is still to
// come.
constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15

// A file as browsers' export add-ons write it: comments, an HttpOnly cookie, CR LF endings.
const char kFile[] =
    "# Netscape HTTP Cookie File\r\n"
    "# https://curl.se/docs/http-cookies.html\r\n"
    "\r\n"
    ".shop.example\tTRUE\t/\tFALSE\t0\tsession\tabc123\r\n"
    "#HttpOnly_login.shop.example\tFALSE\t/\tTRUE\t1900000000\ttoken\tt0k\r\n"
    "item.shop.example\tFALSE\t/only/\tFALSE\t0\tnarrow\tx\r\n"
    "item.shop.example\tFALSE\t/deep/er\tFALSE\t0\tdeeper\ty\r\n"
    "other.example\tFALSE\t/\tFALSE\t1700000000\told\tgone\r\n"
    "other.example\tFALSE\t/\tFALSE\t0\tempty\r\n"
    "broken line without tabs\r\n"
    "other.example\tFALSE\t/\tFALSE\tsoon\tbadexpiry\tz\r\n"
    "other.example\tFALSE\tnoslash\tFALSE\t0\tbadpath\tz\r\n"
    "other.example\tFALSE\t/\tFALSE\t0\tdup\tfirst\r\n"
    "other.example\tFALSE\t/\tFALSE\t0\tdup\tsecond\r\n";

// Eleven lines of kFile are neither blank nor plain comments. The expired one, the one without
// tabs, the bad expiry and the bad path drop out, and the two "dup" lines become one, which leaves
// six.
TEST(CookieFileTest, ReadsTheFieldsAndSkipsWhatIsNotACookie) {
    const std::vector<Cookie> cookies = readCookieFile(kFile, kNow);
    std::string names;
    for (const Cookie& c : cookies) names += c.name + "=" + c.value + " ";
    EXPECT_EQ(names, "session=abc123 token=t0k narrow=x deeper=y empty= dup=second ");

    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(cookies.size(), 6u);
    // The leading dot of the file's ".shop.example" is not kept in the domain; includeSubdomains
    // carries that meaning.
    EXPECT_EQ(cookies[0].domain, "shop.example");
    EXPECT_TRUE(cookies[0].includeSubdomains);
    // An expiry of 0 marks a session cookie, so it is not compared with the clock, or it would
    // count as long expired.
    EXPECT_EQ(cookies[0].expires, 0);
    EXPECT_EQ(cookies[1].domain, "login.shop.example");
    EXPECT_FALSE(cookies[1].includeSubdomains);
    EXPECT_TRUE(cookies[1].secure);
    EXPECT_EQ(cookies[1].expires, 1900000000);
    EXPECT_EQ(cookies[2].path, "/only/");
}

TEST(CookieFileTest, AnExpiredCookieIsDroppedWhenRead) {
    const char file[] = "a.example\tFALSE\t/\tFALSE\t1000\tstale\t1\n";
    EXPECT_TRUE(readCookieFile(file, kNow).empty());
    // The same line is kept one second before its expiry of 1000.
    EXPECT_EQ(readCookieFile(file, 999).size(), 1u);
}

// Which cookies of kFile a request to each address carries, in the order they go.
TEST(CookieFileTest, TheHeaderCarriesTheCookiesOfTheAddress) {
    const CookieJar jar(readCookieFile(kFile, kNow));
    // A path matches whole segments: "/deep/er" covers itself and "/deep/er/a" but not
    // "/deep/error", while "/only/" with its closing slash doesn't cover "/only". The query takes
    // no part, so "/x?/only/" has the path "/x".
    const struct {
        const char* address;
        const char* header;
    } cases[] = {
        {"http://shop.example/", "session=abc123"},
        {"http://SHOP.example:8080", "session=abc123"},
        {"http://www.shop.example/a.htm?x=1#y", "session=abc123"},
        {"http://evilshop.example/", ""},
        {"http://shop.example.evil/", ""},
        {"http://login.shop.example/", "session=abc123"},  // the secure one not over http
        {"https://login.shop.example/", "session=abc123; token=t0k"},
        {"https://sub.login.shop.example/", "session=abc123"},  // token is for its host only
        {"http://item.shop.example/only/a.jpg", "narrow=x; session=abc123"},
        {"http://item.shop.example/only", "session=abc123"},
        {"http://item.shop.example/onlyx/a.jpg", "session=abc123"},
        {"http://item.shop.example/deep/er", "deeper=y; session=abc123"},
        {"http://item.shop.example/deep/er/a", "deeper=y; session=abc123"},
        {"http://item.shop.example/deep/error", "session=abc123"},
        {"http://item.shop.example/x?/only/", "session=abc123"},
        {"http://other.example/", "empty=; dup=second"},
        {"http://example/", ""},
        {"ftp://shop.example/", ""},
        {"not an address", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(jar.headerFor(c.address, kNow), c.header) << c.address;
    // The jar was filled at kNow and still holds the token, so headerFor has to check expiry
    // itself. A cookie is already expired in the second its expiry names.
    EXPECT_EQ(jar.headerFor("https://login.shop.example/", 1900000000), "session=abc123")
        << "the token has expired by then";
}

TEST(CookieFileTest, CookiesTheSitesSetJoinAndReplaceThoseOfTheFile) {
    CookieJar jar(readCookieFile(".shop.example\tTRUE\t/\tFALSE\t0\tsession\told\n", kNow));
    const char page[] = "http://item.shop.example/a/b/page.htm";
    // Same name, domain and path as the file's cookie, so "new" takes the place of "old".
    jar.takeSetCookie(page, "session=new; Domain=.shop.example; Path=/", kNow);
    // Without a Path the cookie gets the page's folder, "/a/b", and the spaces around name and
    // value are trimmed.
    jar.takeSetCookie(page, " here = 1 ", kNow);  // host only, the page's folder
    jar.takeSetCookie(page, "site=2; domain=shop.example; path=/; HttpOnly", kNow);
    jar.takeSetCookie(page, "lasting=3; Max-Age=60; Path=/", kNow);
    jar.takeSetCookie(page, "dated=4; Path=/; Expires=Wed, 09 Jun 2100 10:18:14 GMT", kNow);
    const struct {
        const char* header;
        const char* why;
    } ignored[] = {
        {"stranger=1; Domain=other.example", "a cookie for another site"},
        {"parent=1; Domain=example", "a whole top-level domain"},
        {"safe=1; Secure", "secure, set over http"},
        {"noequals", "no name and value"},
        {"=novalue", "no name"},
    };
    for (const auto& c : ignored) jar.takeSetCookie(page, c.header, kNow);

    // "here" was set after "session" but goes first, because its path "/a/b" is longer than "/".
    EXPECT_EQ(jar.headerFor("http://item.shop.example/a/b/other.htm", kNow),
              "here=1; session=new; site=2; lasting=3; dated=4");
    EXPECT_EQ(jar.headerFor("http://item.shop.example/a/bc", kNow),
              "session=new; site=2; lasting=3; dated=4");
    // "lasting" and "dated" were set without a Domain, so they stay with item.shop.example.
    EXPECT_EQ(jar.headerFor("http://www.shop.example/", kNow), "session=new; site=2");
    // Max-Age=60 counts from the time passed when the cookie was set, so "lasting" is over by kNow
    // + 61.
    EXPECT_EQ(jar.headerFor("http://item.shop.example/", kNow + 61),
              "session=new; site=2; dated=4");

    // Removing: an expiry in the past or a Max-Age of 0 takes the cookie away.
    jar.takeSetCookie(page, "site=; Domain=shop.example; Path=/; Max-Age=0", kNow);
    // A removal has to name the same cookie: "dated" had no Domain and Path=/, and so does this
    // line.
    jar.takeSetCookie(page, "dated=; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT", kNow);
    // "lasting" is back because the clock is at kNow again: asking at kNow + 61 left it out of
    // that header but didn't delete it.
    EXPECT_EQ(jar.headerFor("http://item.shop.example/", kNow), "session=new; lasting=3");
}

// Ten thousand cookies of one host, each line twice: the later line wins, and a request carries
// what servers take (kMostCookiesSent), the longest paths first, then the older.
TEST(CookieFileTest, ManyCookiesOfOneHost) {
    std::string file;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 10000; ++i) {
            // Every third cookie, from c0 on, gets the path "/deep/", the others "/". The value is
            // the round, so "1" shows that the second line won.
            file += "shop.example\tFALSE\t/" + std::string(i % 3 == 0 ? "deep/" : "") +
                    "\tFALSE\t0\tc" + std::to_string(i) + "\t" + std::to_string(round) + "\n";
        }
    }
    const std::vector<Cookie> cookies = readCookieFile(file, kNow);
    ASSERT_EQ(cookies.size(), 10000u);
    EXPECT_EQ(cookies.front().name, "c0");
    EXPECT_EQ(cookies.front().value, "1");

    const CookieJar jar(cookies);
    EXPECT_EQ(jar.size(), 10000u);
    const std::string header = jar.headerFor("http://shop.example/deep/item.htm", kNow);
    // rfind from position 0 tests only whether the header starts with this text.
    EXPECT_EQ(header.rfind("c0=1; c3=1; c6=1", 0), 0u) << header.substr(0, 40);
    // Starts at 1 because n cookies are joined by n - 1 semicolons.
    std::size_t sent = 1;
    for (const char c : header) sent += c == ';' ? 1 : 0;
    EXPECT_EQ(sent, kMostCookiesSent);
    EXPECT_LE(header.size(), kLongestCookieHeader);
    // At "/" the "/deep/" cookies don't match, so the multiples of three are missing.
    EXPECT_EQ(jar.headerFor("http://shop.example/", kNow).rfind("c1=1; c2=1; c4=1", 0), 0u);
}

TEST(CookieFileTest, HttpDatesInTheirForms) {
    // The first three rows are one moment in three notations, with "94" read as 1994. Failure is
    // -1 because 0 is a valid result, the first second of 1970.
    const struct {
        const char* text;
        std::int64_t seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
        {"Sun Nov  6 08:49:37 1994", 784111777},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Sat, 29 Feb 2020 23:59:59 GMT", 1583020799},
        {"Fri, 15 Jan 2027 08:00:00 GMT", kNow},
        {"tomorrow", -1},
        {"Sun, 06 Nov 1994", -1},
        {"Sun, 06 Nov 1994 25:00:00 GMT", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(httpDateSeconds(c.text), c.seconds) << c.text;
}

}  // namespace
}  // namespace lansong
