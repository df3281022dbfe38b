// What every front end refuses to start, for the input box's text and for lines read.
#include "dispatch/start_refusal.h"

#include <gtest/gtest.h>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

struct RefusalCase {
    const char* what;
    bool anyPictures;
    const char* input;
    StartRefusal expected;
};

TEST(StartRefusal, OfTheInputAndOfItsLines) {
    const RefusalCase cases[] = {
        {"an address", true, "https://item.taobao.com/item.htm?id=1", StartRefusal::none},
        {"a dot anywhere will do", true, "abc\r\nd.e", StartRefusal::none},
        {"nothing typed", true, "", StartRefusal::noAddress},
        {"lines without a dot", true, "abc\r\ndef\n", StartRefusal::noAddress},
        {"no picture kind comes first", false, "", StartRefusal::noPictureKind},
        {"no picture kind, with an address", false, "a.b", StartRefusal::noPictureKind},
    };
    for (const RefusalCase& c : cases) {
        JobOptions options;
        if (!c.anyPictures) {
            options.mainPictures = false;
            options.detailPictures = false;
            options.otherPictures = false;
        }
        EXPECT_EQ(startRefusal(options, c.input), c.expected) << c.what;
        TextLines lines;
        eachLineOf(c.input, [&lines](std::string_view line) {
            lines.add(line);
            return true;
        });
        EXPECT_EQ(startRefusal(options, lines), c.expected) << c.what;
    }
}

TEST(StartRefusal, WordsOfEach) {
    EXPECT_EQ(startRefusalWords(StartRefusal::none), Text());
    EXPECT_EQ(startRefusalWords(StartRefusal::noPictureKind),
              GBK_TEXT("您还未选择要下载的是主图或细节图或其他图片呢！？"));
    EXPECT_EQ(startRefusalWords(StartRefusal::noAddress), GBK_TEXT("宝贝链接还未输入！"));
}

}  // namespace
}  // namespace lansong
