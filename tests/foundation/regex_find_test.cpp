/*
 * Checks that regexFindAll returns whole matches, not the captured group, in the order they stand
 * in the text. Two address patterns serve as samples, and both keep their closing character in the
 * result.
 */
#include "foundation/regex_find.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

const Text kAddressPattern = "http(.*?)\"";
const Text kStyleSheetPattern = "http://(.*?)\\)";

TEST(RegexFindAllTest, LazyMatchesLeftToRightWithoutOverlap) {
    EXPECT_EQ(regexFindAll(kAddressPattern, "x\"http://a/1.jpg\" y \"http://b/2.png\""),
              (TextList{"http://a/1.jpg\"", "http://b/2.png\""}));
    // Two addresses in one pair of quotes: the second lies inside the first match.
    EXPECT_EQ(regexFindAll(kAddressPattern, "\"http://a/1.jpg http://b/2.jpg\""),
              (TextList{"http://a/1.jpg http://b/2.jpg\""}));
    // The https address is skipped because this pattern needs "://" straight after "http".
    EXPECT_EQ(regexFindAll(kStyleSheetPattern, "url(http://a/b.png) url(https://c/d.png)"),
              (TextList{"http://a/b.png)"}));
}

TEST(RegexFindAllTest, DotMatchesLineBreaks) {
    // Without this, an address broken across lines would be lost.
    EXPECT_EQ(regexFindAll(kAddressPattern, "http://a\r\nb\""), (TextList{"http://a\r\nb\""}));
}

TEST(RegexFindAllTest, WorksOnGbkBytes) {
    const Text page = "\"http://a/\xD6\xD0.jpg\"";
    EXPECT_EQ(regexFindAll(kAddressPattern, page), (TextList{"http://a/\xD6\xD0.jpg\""}));
}

TEST(RegexFindAllTest, CaseSensitiveAndLineAnchors) {
    EXPECT_TRUE(regexFindAll(kAddressPattern, "HTTP://a\"").empty());
    // "^" also matches after a line break, not just at the start of the text.
    EXPECT_EQ(regexFindAll("^b", "a\nb"), (TextList{"b"}));
}

TEST(RegexFindAllTest, NothingForBadPatternsOrEmptyText) {
    // The unclosed group makes the pattern invalid, which gives an empty list like a search
    // without matches.
    EXPECT_TRUE(regexFindAll("http(", "http(\"").empty());
    EXPECT_TRUE(regexFindAll(kAddressPattern, "").empty());
    EXPECT_TRUE(regexFindAll(kAddressPattern, "http without a quote").empty());
}

}  // namespace
}  // namespace lansong
