#include "foundation/encodings.h"

#include <gtest/gtest.h>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

const Text kNi = "\xC4\xE3";   // 你
const Text kHao = "\xBA\xC3";  // 好

TEST(TimestampTextTest, NoPadding) {
    EXPECT_EQ(timestampText(DateTime{2013, 12, 31, 23, 59, 5}), "2013-12-31 23:59:5");
    EXPECT_EQ(timestampText(DateTime{2014, 3, 5, 8, 7, 9}), "2014-3-5 8:7:9");
}

TEST(DecodeNumericEntitiesTest, DecimalReferencesBecomeGbk) {
    const std::pair<Text, Text> cases[] = {
        {"&#20320;&#22909;", kNi + kHao},
        {"&#65;&#66;", "AB"},
        {"&#x4F60;", ""},        // hexadecimal: the piece starts with x
        {"ABC&#20320;", ""},     // text before the reference in the same piece
        {"&#20320;abc", kNi},    // the trailing piece has no digits
        {"&#128512;", "?\x01"},  // low unit F600 (no GBK form), then high unit 1
        {"&#9731;", "?"},        // a snowman has no GBK form
        {"no reference", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(decodeNumericEntities(text), expected) << text;
    }
}

TEST(PercentDecodeTest, DecodesEscapesByteByByte) {
    const std::pair<Text, Text> cases[] = {
        {"%E5%B0%8F", "\xE5\xB0\x8F"},
        {"a%2Bb", "a+b"},
        {"a+b", "a+b"},
        {"a%", "a%"},      // a lone percent sign stands for itself
        {"a%zzb", "a%b"},  // ... and still takes the two bytes after it
        {"%4z", "\x04"},   // the digits at the start, as far as they go
        {"x%00y", "x"},    // an escaped zero ends the Text
        {kNi + "%41", kNi + "A"},
        {"%e5%b0%8f", "\xE5\xB0\x8F"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(percentDecode(text), expected) << text;
    }
}

TEST(Utf8ToGbkTest, ConvertsAndMarksWhatHasNoForm) {
    EXPECT_EQ(utf8ToGbk(Bytes{0xE4, 0xBD, 0xA0, 0xE5, 0xA5, 0xBD}), kNi + kHao);
    EXPECT_EQ(utf8ToGbk(bytesOfText("shop_01")), "shop_01");
    EXPECT_EQ(utf8ToGbk(Bytes{0xE2, 0x98, 0x83}), "?");  // snowman
    EXPECT_EQ(utf8ToGbk(Bytes{'a', 0xFF, 'b'}), "a?b");  // not UTF-8
    EXPECT_EQ(utf8ToGbk(Bytes{'a', 0x00, 'b'}), "a");
    EXPECT_EQ(utf8ToGbk(Bytes{}), "");
}

TEST(Utf16ToGbkTest, StopsAtTheFirstZeroUnit) {
    EXPECT_EQ(utf16ToGbk(Bytes{0x60, 0x4F, 0x7D, 0x59}), kNi + kHao);
    EXPECT_EQ(utf16ToGbk(Bytes{0x41, 0x00, 0x00, 0x00, 0x42, 0x00}), "A");
    EXPECT_EQ(utf16ToGbk(Bytes{0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}), "?A");  // a pair: one mark
    EXPECT_EQ(utf16ToGbk(Bytes{0x00, 0xDE, 0x41, 0x00}), "?A");              // a lone low unit
    EXPECT_EQ(utf16ToGbk(Bytes{}), "");
}

TEST(Ucs2ToGbkTest, ByteOrderMarksAndAllOrNothing) {
    struct Case {
        const char* name;
        Bytes input;
        Bytes expected;
    };
    const Case cases[] = {
        {"little-endian with mark", {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, {'A', 'B'}},
        {"big-endian with mark", {0xFE, 0xFF, 0x00, 0x41}, {'A'}},
        {"no mark reads big-endian", {0x00, 0x41, 0x00, 0x42}, {'A', 'B'}},
        {"odd length", {0xFF, 0xFE, 0x41, 0x00, 0x42}, {}},
        {"no GBK form", {0xFF, 0xFE, 0x41, 0x00, 0x03, 0x26}, {}},
        {"surrogate", {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}, {}},
        {"chinese", {0xFF, 0xFE, 0x60, 0x4F}, {0xC4, 0xE3}},
        {"a mark in the middle switches again",
         {0xFF, 0xFE, 0x41, 0x00, 0xFE, 0xFF, 0x00, 0x42},
         {'A', 'B'}},
        {"zero unit kept", {0x00, 0x41, 0x00, 0x00, 0x00, 0x42}, {'A', 0x00, 'B'}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ucs2ToGbk(c.input), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace lansong
