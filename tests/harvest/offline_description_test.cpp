// The offline description runs nothing of the shop and fetches nothing but its pictures: each
// row a hostile description and what is left of it; the browsers' own reading of the result is
// proven in offline_description_browser_test.cpp.
#include "harvest/offline_description.h"

#include <gtest/gtest.h>

#include <string>

namespace lansong {
namespace {

struct Row {
    const char* what;
    std::string in;
    std::string out;
};

TEST(OfflineDescriptionTest, ActiveContentIsRemovedAndTheRestKept) {
    const Row rows[] = {
        {"plain markup stays byte for byte",
         "<p align=center><img src=\"file:///a/A0.jpg\" width='750'>中文&amp;</p>",
         "<p align=center><img src=\"file:///a/A0.jpg\" width='750'>中文&amp;</p>"},
        {"a script and its content", "a<script>document.title='x'</script>b", "ab"},
        {"a script in capitals, with a source", "a<SCRIPT src=http://x/e.js></SCRIPT >b", "ab"},
        {"a script's end inside its text ends it as a browser ends it",
         "<script>var s='</scripts>';</script>b", "b"},
        {"a script never closed takes the rest with it", "a<script>evil()", "a"},
        {"handlers, whatever their case and quoting",
         "<img src=a.jpg onerror=alert(1) ONLOAD=\"x\" onmouseover='y'>", "<img src=a.jpg>"},
        {"a handler glued to a quoted value", "<img src=\"a.jpg\"onerror=alert(1)>",
         "<img src=\"a.jpg\">"},
        {"a handler after a slash", "<img/src=a.jpg/onerror=alert(1)>",
         "<img src=a.jpg/onerror=alert(1)>"},
        {"javascript: links, hidden by references and blanks",
         "<a href=\"javascript:alert(1)\">1</a><a href=\" JaVa&#x09;Script&colon;x\">2</a>"
         "<a href=\"&#106;avascript:x\">3</a><a href=vbscript:x>4</a>",
         "<a>1</a><a>2</a><a>3</a><a>4</a>"},
        {"an SVG link and animation",
         "<svg><a xlink:href=\"javascript:x\"><animate to=\"javascript:y\"/></a></svg>",
         "<svg><a><animate /></a></svg>"},
        {"frames and their pages",
         "<iframe src=http://x/>text</iframe>b<frameset><frame src=y></frameset>", "b"},
        {"objects, embeds and applets keep their fallback",
         "<object data=x.swf><param name=a value=b><embed src=x.swf>fallback</object><applet "
         "code=c>"
         "</applet>",
         "fallback"},
        {"forms go, their fields stay", "<form action=http://x/><input name=q></form>",
         "<input name=q>"},
        {"a refresh, a base and a charset",
         "<meta http-equiv=refresh content=\"0;url=http://x/\">"
         "<base href=http://x/><meta charset=iso-2022-jp><link rel=stylesheet href=http://x/>a",
         "a"},
        {"comments and declarations", "a<!-- <script>x</script> -->b<!DOCTYPE html><?xml x?><!-->c",
         "abc"},
        {"a comment never closed", "a<!-- <img src=x onerror=y>", "a"},
        {"a style's text holds no tag, whichever way it is read",
         "<svg><style><img src=x onerror=alert(1)></style></svg>",
         "<svg><style>&lt;img src=x onerror=alert(1)></style></svg>"},
        {"a quoted end tag in a style ends the style as a browser ends it",
         "<style>a{x:'</style><script>alert(1)</script>'}</style>",
         "<style>a{x:'</style>'}</style>"},
        {"a title's text", "<title><script>x</script></title>",
         "<title>&lt;script>x&lt;/script></title>"},
        {"an unfinished tag at the end", "a<img src=x onerror=", "a"},
        {"ESC, which would switch a browser's reading", "a\x1b$B<b>\x1b(B", "a$B<b>(B"},
        {"a lone < is text, that nothing dropped can join to a tag", "1 < 2 <中 <</>b",
         "1 &lt; 2 &lt;中 &lt;b"},
        {"an end tag's attributes are dropped", "<b>x</b title=\">\" onclick=y>", "<b>x</b>"},
        {"an attribute that begins with =", "<img alt/=onerror=x src=a>", "<img alt src=a>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(withoutActiveContent(row.in), row.out);
    }
}

TEST(OfflineDescriptionTest, TheCopyBeginsWithItsPolicyAndGivesTheDescriptionBack) {
    const Text description = "<p><img src=\"a.jpg\" onload=x></p>";
    const Text copy = offlineDescription(description);
    ASSERT_EQ(copy.rfind(offlineDescriptionHead(), 0), 0u);
    EXPECT_NE(offlineDescriptionHead().find("default-src 'none'"), Text::npos);
    EXPECT_EQ(copy.substr(offlineDescriptionHead().size()), "<p><img src=\"a.jpg\"></p>");
    // Carried on by a later source: the policy is not written twice.
    EXPECT_EQ(offlineDescription(descriptionOfOfflineCopy(copy)), copy);
    // A copy of an older version, without the policy, is the description itself.
    EXPECT_EQ(descriptionOfOfflineCopy(description), description);
}

// Linear: a megabyte of nested openings and unclosed quotes is one pass.
TEST(OfflineDescriptionTest, HostileShapesAreOnePass) {
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "<a title=\"x\" </style";
    many += std::string(1 << 20, '<');
    const Text out = withoutActiveContent(many);
    EXPECT_LE(out.size(), many.size());
}

}  // namespace
}  // namespace lansong
