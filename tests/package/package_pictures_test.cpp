#include "package/package_pictures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {
namespace {

// Expected names are computed rather than written as hex, so the tests pin down which text is
// digested, not the digest algorithm.
Text md5Of(const Text& text) {
    return md5Text(bytesOfText(text));
}

struct PictureLog {
    std::vector<std::pair<Text, Text>> stored;  // address, name
    // The callback keeps a pointer to this log, so the log must outlive it and stay where it is.
    StorePackagePicture store() {
        return
            [this](const Text& address, const Text& name) { stored.emplace_back(address, name); };
    }
};

// Only the last path segment counts. A trailing slash is ignored, and an address without slashes
// is digested whole.
TEST(PictureDigestNameTest, DigestOfTheLastSegment) {
    EXPECT_EQ(pictureDigestName("http://h/a/T1abc.jpg"), md5Of("T1abc.jpg"));
    EXPECT_EQ(pictureDigestName("http://h/a/T1abc.jpg/"), md5Of("T1abc.jpg"));
    EXPECT_EQ(pictureDigestName("T1abc.jpg"), md5Of("T1abc.jpg"));
    EXPECT_EQ(md5Of("T1abc.jpg").size(), 32u);
}

TEST(MainPicturesTest, FormOneEntriesInPageOrder) {
    // The third picture has a thumbnail ending too but stands after the closing list tag, so it
    // must not become an entry.
    const Text page =
        "<ul><li class=\"tb-selected\"><img src=\"http://h/i/one.jpg_60x60q90.jpg\" /></li>"
        "<li><img src=\"http://h/i/two.jpg_60x60q90.jpg\" /></li></ul>"
        "<img src=\"http://h/i/later.jpg_50x50.jpg\" />";
    PictureColumns columns;
    PictureLog log;
    addMainPictures(page, columns, log.store());
    // An entry is digest, ":1:", its index from 0, and ":|;". The digest is taken after the
    // thumbnail ending is gone: "one.jpg_60x60q90.jpg" is digested as "one.jpg".
    EXPECT_EQ(columns.mainEntries, md5Of("one.jpg") + ":1:0:|;" + md5Of("two.jpg") + ":1:1:|;");
    EXPECT_EQ(log.stored,
              (std::vector<std::pair<Text, Text>>{{"http://h/i/one.jpg", md5Of("one.jpg")},
                                                  {"http://h/i/two.jpg", md5Of("two.jpg")}}));
    EXPECT_EQ(columns.count, 2);
    EXPECT_EQ(columns.statusColumn(), "1;1;");
}

TEST(MainPicturesTest, FormTwoAndFormThree) {
    PictureColumns two;
    PictureLog twoLog;
    addMainPictures("tb-selected\"><img src=\"http://h/a.jpg_50x50.jpg\"></ul>", two,
                    twoLog.store());
    EXPECT_EQ(two.mainEntries, md5Of("a.jpg") + ":1:0:|;");
    EXPECT_EQ(twoLog.stored.at(0).first, "http://h/a.jpg");

    // The ".64x64.jpg" thumbnails: the address gets ".jpg" that the digest's segment lacks.
    PictureColumns three;
    PictureLog threeLog;
    addMainPictures(
        "<ul class=\"nav nav-tabs fd-clr\"><li><img src=\"http://h/o/b.64x64.jpg\"></li>"
        "<li><img src=\"http://h/o/c.64x64.jpg\"></li></ul>",
        three, threeLog.store());
    // The whole ".64x64.jpg" goes before the digest is taken, so "b.64x64.jpg" is named by the
    // digest of "b" while it is fetched as "b.jpg".
    EXPECT_EQ(three.mainEntries, md5Of("b") + ":1:0:|;" + md5Of("c") + ":1:1:|;");
    EXPECT_EQ(threeLog.stored.at(0).first, "http://h/o/b.jpg");
    EXPECT_EQ(threeLog.stored.at(1).first, "http://h/o/c.jpg");

    // The selected marker alone isn't enough: this address has no thumbnail ending and no closing
    // list tag follows, so neither an entry nor a store call results.
    PictureColumns none;
    PictureLog noneLog;
    addMainPictures("tb-selected <img src=\"http://h/a.jpg\">", none, noneLog.store());
    EXPECT_EQ(none.mainEntries, "");
    EXPECT_TRUE(noneLog.stored.empty());
}

TEST(PropertyPicturesTest, UpperCaseNamesNewestFirstAndStatusTwo) {
    PictureColumns columns;
    PictureLog log;
    for (const char* value : {"red", "green", "blue"}) {
        const Text piece = Text("x\"><a style=\"background:url(http://h/p/") + value +
                           ".jpg_30x30.jpg\" center\">";
        addPropertyPicture(piece, value, columns, log.store());
    }
    // A piece without a background address is skipped without a trace: the count stays at 3 and
    // nothing is stored.
    addPropertyPicture("x\"><a>no picture</a>", "none", columns, log.store());
    const Text red = upperText(md5Of("red.jpg"));
    EXPECT_EQ(log.stored.at(0), (std::pair<Text, Text>{"http://h/p/red.jpg", red}));
    // Entries come out in reverse order of the calls, with the property value at the end. The
    // index is 0 in each of them, unlike the running index of main pictures.
    EXPECT_EQ(columns.propertyEntries(), upperText(md5Of("blue.jpg")) + ":2:0:blue|;" +
                                             upperText(md5Of("green.jpg")) + ":2:0:green|;" + red +
                                             ":2:0:red|;");
    EXPECT_EQ(columns.count, 3);
    EXPECT_EQ(columns.statusDigit, 2);
}

TEST(PropertyPicturesTest, BothThumbnailEndingsGoAndAnEmptyAddressGivesNoEntry) {
    PictureColumns columns;
    PictureLog log;
    addPropertyPicture("background:url(http://h/q.jpg_30x30q90.jpg\"", "v", columns, log.store());
    EXPECT_EQ(log.stored.at(0).first, "http://h/q.jpg");
    // The quote follows the bracket at once, so the address is empty and the count stays at 1.
    addPropertyPicture("background:url(\"", "w", columns, log.store());
    EXPECT_EQ(columns.count, 1);
}

TEST(PictureColumnsTest, MainEntriesThenPropertyEntriesAndOneStatusPerEntry) {
    PictureColumns columns;
    PictureLog log;
    // The property picture is added first on purpose: main entries must still lead the column and
    // count from 0. The value "1:2" keeps its colon.
    addPropertyPicture("background:url(http://h/p.jpg\"", "1:2", columns, log.store());
    addMainPictures("tb-selected http://h/m1.jpg_60x60q90.jpg http://h/m2.jpg_60x60q90.jpg</ul>",
                    columns, log.store());
    EXPECT_EQ(columns.pictureColumn(), md5Of("m1.jpg") + ":1:0:|;" + md5Of("m2.jpg") + ":1:1:|;" +
                                           upperText(md5Of("p.jpg")) + ":2:0:1:2|;");
    // One digit applies to the whole column. The property picture sets it to 2, and the main
    // pictures added later don't bring it back to 1.
    EXPECT_EQ(columns.statusColumn(), "2;2;2;");
}

}  // namespace
}  // namespace lansong
