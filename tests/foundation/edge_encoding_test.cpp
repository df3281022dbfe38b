#include "foundation/edge_encoding.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lansong {
namespace {

TEST(EdgeEncodingTest, GbkRoundTripsThroughUtf8) {
    const Text gbk =
        "\xE1\xB0\xCB\xC9"
        "abc";  // 岚松abc
    EXPECT_EQ(utf8OfText(gbk),
              "\xE5\xB2\x9A\xE6\x9D\xBE"
              "abc");
    EXPECT_EQ(textOfUtf8("\xE5\xB2\x9A\xE6\x9D\xBE"
                         "abc"),
              gbk);
    EXPECT_EQ(GBK_TEXT("岚松"), "\xE1\xB0\xCB\xC9");
}

TEST(EdgeEncodingTest, CharactersOutsideGbkUseTwoTwoByteUnits) {
    // U+20000 has no GBK form; GB18030 writes it in four bytes, read as two characters.
#ifdef _WIN32
    if (!::IsValidCodePage(54936)) GTEST_SKIP() << "this system has no GB18030 code page";
#endif
    const Text text = textOfUtf8("\xF0\xA0\x80\x80");
    EXPECT_EQ(text.size(), 4u);
    EXPECT_EQ(utf8OfText(text), "\xF0\xA0\x80\x80");
}

TEST(EdgeEncodingTest, BytesThatAreNotGbkStillMapAndComeBack) {
    const Text broken =
        "a\x80"
        "b\xFF";
    // 80 62 is one character to the scan and has no form: both of its bytes stand as raw bytes.
    const std::string utf8 = utf8OfText(broken);
    EXPECT_EQ(utf8,
              "a"
              "\xEF\x9E\x80"
              "\xEF\x9D\xA2"
              "\xEF\x9F\xBF");
    EXPECT_EQ(textOfUtf8(utf8), broken);
}

TEST(EdgeEncodingTest, InvalidUtf8IsTakenAsItStands) {
    EXPECT_EQ(textOfUtf8("\xD6\xD0"), "\xD6\xD0");
    EXPECT_EQ(textOfUtf8(std::string("a\0b", 3)), "a");
    EXPECT_EQ(textOfUtf8(""), "");
}

}  // namespace
}  // namespace lansong
