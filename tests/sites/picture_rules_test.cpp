#include "sites/picture_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/picture_download.h"

namespace lansong {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

TEST(PictureRulesTest, CleanAddressDropsBracketsApostrophesAndQuotesAnywhere) {
    const Case cases[] = {
        {"http://a/b.jpg\"", "http://a/b.jpg"},
        {"http://a/b.jpg)", "http://a/b.jpg"},
        {"http://a/b'c.jpg\"", "http://a/bc.jpg"},
        {"http://a/)b)/c'.jpg'\"", "http://a/b/c.jpg"},
        {"\"http://a/\"b\".jpg", "http://a/b.jpg"},
        {"http://a/(b).jpg", "http://a/(b.jpg"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cleanAddress(c.input), c.expected) << c.input;
}

TEST(PictureRulesTest, ThumbnailSuffixesAreTheSeventeenInTheirOrder) {
    const std::vector<Text> expected = {
        "_60x60.jpg",   "_230x230.jpg", "_180x180.jpg", "_310x310.jpg", "_130x130.jpg",
        "_240x240.jpg", "_270x270.jpg", "_50x50.jpg",   "_150x150.jpg", "_60x60q90.jpg",
        "_30x30.jpg",   "_40x40.jpg",   "_120x120.jpg", "_310x310.jpg", "_64x64.jpg",
        "_400x400.jpg", "_.webp",
    };
    EXPECT_EQ(thumbnailSuffixes(), expected);
    EXPECT_EQ(styleSheetSuffixes(),
              (std::vector<Text>{"_30x30.jpg", "_160x160.jpg", "_40x40.jpg", "_.webp"}));
}

TEST(PictureRulesTest, StripThumbnailSuffixes) {
    const Case cases[] = {
        {"http://a/T1abc.jpg_60x60.jpg", "http://a/T1abc.jpg"},
        {"http://a/T1abc.jpg_400x400.jpg", "http://a/T1abc.jpg"},
        {"http://a/T1abc.jpg_60x60q90.jpg", "http://a/T1abc.jpg"},
        {"http://a/T1abc.jpg_.webp", "http://a/T1abc.jpg"},
        {"http://a/T1abc.png_60x60.jpg", "http://a/T1abc.png"},
        // Not in the list: the thumbnail stays.
        {"http://a/T1abc.jpg_100x100.jpg", "http://a/T1abc.jpg_100x100.jpg"},
        {"http://a/T1abc.jpg_160x160.jpg", "http://a/T1abc.jpg_160x160.jpg"},
        // Case matters.
        {"http://a/T1abc.JPG_60X60.JPG", "http://a/T1abc.JPG_60X60.JPG"},
        // Every occurrence goes, not only the ending.
        {"http://a/x_60x60.jpg/y_60x60.jpg", "http://a/x/y"},
        // Removing one entry may join a later entry; an earlier one is not looked at again.
        {"http://a/p_60x_30x30.jpg60.jpg", "http://a/p_60x60.jpg"},
        {"http://a/p_310x_130x130.jpg310.jpg", "http://a/p"},
        {"http://a/p_130x_40x40.jpg130.jpg", "http://a/p_130x130.jpg"},
        {"http://a/p_400x_.webp400.jpg", "http://a/p_400x400.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripSuffixes(c.input, thumbnailSuffixes()), c.expected) << c.input;
    }
}

TEST(PictureRulesTest, TheSecondThreeHundredTenEntryCatchesAJoinedOccurrence) {
    // Without entry 14 the removal of "_130x130.jpg" (entry 5) would leave "_310x310.jpg".
    std::vector<Text> withoutSecond = thumbnailSuffixes();
    withoutSecond.erase(withoutSecond.begin() + 13);
    const Text joined = "http://a/p.jpg_310x_130x130.jpg310.jpg";
    EXPECT_EQ(stripSuffixes(joined, withoutSecond), "http://a/p.jpg_310x310.jpg");
    EXPECT_EQ(stripSuffixes(joined, thumbnailSuffixes()), "http://a/p.jpg");
}

TEST(PictureRulesTest, StyleSheetSuffixes) {
    const Case cases[] = {
        {"http://a/s.jpg_30x30.jpg", "http://a/s.jpg"},
        {"http://a/s.jpg_160x160.jpg", "http://a/s.jpg"},
        {"http://a/s.jpg_60x60.jpg", "http://a/s.jpg_60x60.jpg"},
        {"http://a/s.css", "http://a/s.css"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripSuffixes(c.input, styleSheetSuffixes()), c.expected) << c.input;
    }
}

TEST(PictureRulesTest, PictureTestAndExtension) {
    struct PictureCase {
        const char* address;
        bool picture;
        const char* extension;
    };
    const PictureCase cases[] = {
        {"http://a/b.jpg", true, ".jpg"},
        {"http://a/b.gif", true, ".gif"},
        {"http://a/b.png", true, ".png"},
        // Anywhere in the address, and ".jpg" wins over ".gif" over ".png".
        {"http://a/b.png?x=.gif", true, ".gif"},
        {"http://a/b.gif/c.jpg.png", true, ".jpg"},
        {"http://a.jpg.example/b", true, ".jpg"},
        {"http://a/b.JPG", false, ".png"},
        {"http://a/b.jpeg", false, ".png"},
        {"http://a/b.webp", false, ".png"},
        {"http://a/b.css", false, ".png"},
    };
    for (const PictureCase& c : cases) {
        EXPECT_EQ(isPictureAddress(c.address), c.picture) << c.address;
        EXPECT_EQ(pictureExtension(c.address), c.extension) << c.address;
    }
}

TEST(PictureRulesTest, LastSegmentAndFileName) {
    struct NameCase {
        const char* address;
        const char* segment;
        const char* fileName;
    };
    const NameCase cases[] = {
        {"http://a/b/c.jpg", "c.jpg", "c.jpg"},
        {"http://a/b/c/", "c", "c"},
        {"c.jpg", "c.jpg", "c.jpg"},
        {"http://a/b/c.jpg?w=1&h=2", "c.jpg?w=1&h=2", "c.jpg?w=1&h=2"},
        {"http://a/b\\c\\d.jpg", "b\\c\\d.jpg", "d.jpg"},
        {"http://a/b/c.jpg\\", "c.jpg\\", ""},
        {"http://a/b//", "", ""},
        {"http://a/b.jpg/..", "..", ".."},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(lastSegment(c.address), c.segment) << c.address;
        EXPECT_EQ(fileNameOfAddress(c.address), c.fileName) << c.address;
    }
}

TEST(PictureRulesTest, UsableFileNames) {
    for (const char* name : {"", ".", ".."}) EXPECT_FALSE(isUsableFileName(name)) << name;
    for (const char* name : {"a.jpg", "...", ".x", "1.jpg"}) {
        EXPECT_TRUE(isUsableFileName(name)) << name;
    }
}

TEST(PictureRulesTest, AddressPatternRunsToTheNearestQuoteAcrossLines) {
    const Text page =
        "<img src=\"http://a/1.jpg\"><a href='http://a/2.htm'>x</a>\r\n<b title=\"y\">"
        "<i data=\"https://a/3\r\n.jpg\">HTTP://a/4.jpg\"";
    EXPECT_EQ(harvestMatches(page, addressPattern()),
              (TextList{"http://a/1.jpg\"", "http://a/2.htm'>x</a>\r\n<b title=\"",
                        "https://a/3\r\n.jpg\""}));
    EXPECT_TRUE(harvestMatches("", addressPattern()).empty());
}

TEST(PictureRulesTest, StyleSheetPatternTakesOnlyPlainHttpUpToTheBracket) {
    const Text sheet =
        ".a{background:url(http://a/1.jpg)}.b{background:url(\"http://a/2.png\")}"
        ".c{background:url('http://a/3.gif')}.d{background:url(https://a/4.jpg)}"
        ".e{background:url(//a/5.jpg)}";
    EXPECT_EQ(harvestMatches(sheet, styleSheetPattern()),
              (TextList{"http://a/1.jpg)", "http://a/2.png\")", "http://a/3.gif')"}));
}

}  // namespace
}  // namespace lansong
