#include "package/hyperlink_removal.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

TEST(StripHyperlinksTest, LinkTagsGoAndWhatTheyHoldStays) {
    const std::pair<Text, Text> cases[] = {
        {R"(<p><a href="u"><img src="p.jpg"></a></p>)", R"(<p><img src="p.jpg"></p>)"},
        // One tag that opens several links goes everywhere, also where it occurs twice.
        {R"(<a href="u">1</a><a href="u">2</a><a href="v">3</a>)", "123"},
        // Upper case, and a line break or tab after the a, are not link tags here.
        {R"(<A href="u">x</A>)", R"(<A href="u">x</A>)"},
        {"<a\nhref=\"u\">x", "<a\nhref=\"u\">x"},
        {"<a\thref=\"u\">x</a>", "<a\thref=\"u\">x"},
        // A tag that never closes stays whole.
        {R"(x<a href="u)", R"(x<a href="u)"},
        // The text up to the next ">" goes, wherever the "<a " stands.
        {R"(<img alt="<a b>" src="p.jpg">)", R"(<img alt="" src="p.jpg">)"},
        // Two "<a " in a row: the empty piece's "<a >" goes too.
        {"<a <a >x</a>", "<a x"},
        {"no links</p>", "no links</p>"},
        {"", ""},
    };
    for (const auto& [description, stripped] : cases) {
        EXPECT_EQ(stripHyperlinks(description), stripped) << description;
    }
}

// Removing one tag can make another appear; the later removal of a repeated tag still
// catches it.
TEST(StripHyperlinksTest, ATagThatARemovalJoinsIsRemovedByItsLaterRepetition) {
    EXPECT_EQ(stripHyperlinks("<a x><a <a y>x><a x>"), "");
    // The join may also make the opening itself: "<a" meets the " " after a removed tag (found
    // by the hyperlink fuzz target).
    EXPECT_EQ(stripHyperlinks("<a<a y> x><a x>"), "");
}

}  // namespace
}  // namespace lansong
