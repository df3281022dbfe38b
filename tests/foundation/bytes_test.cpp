#include "foundation/bytes.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

TEST(BytesTest, TextOfBytesEndsAtTheFirstZero) {
    EXPECT_EQ(textOfBytes(Bytes{0x41, 0x00, 0x42}), "A");
    EXPECT_EQ(textOfBytes(Bytes{}), "");
    EXPECT_EQ(textOfBytes(Bytes{0xD6, 0xD0}), "\xD6\xD0");
    EXPECT_EQ(bytesOfText("ab"), (Bytes{'a', 'b'}));
}

TEST(BytesTest, IntsAreLittleEndian) {
    EXPECT_EQ(bytesOfInt(0x4F60), (Bytes{0x60, 0x4F, 0x00, 0x00}));
    EXPECT_EQ(bytesOfInt(-1), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(BytesTest, LeftAndRightClamp) {
    const Bytes b{1, 2, 3};
    EXPECT_EQ(leftBytes(b, 2), (Bytes{1, 2}));
    EXPECT_EQ(rightBytes(b, 2), (Bytes{2, 3}));
    EXPECT_EQ(leftBytes(b, 9), b);
    EXPECT_EQ(rightBytes(b, 0), Bytes{});
    EXPECT_EQ(leftBytes(b, -1), Bytes{});
    EXPECT_EQ(bytesLength(b), 3);
}

TEST(Md5TextTest, LowerCaseHexDigest) {
    EXPECT_EQ(md5Text(Bytes{}), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Text(bytesOfText("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Text(Bytes{0x00}), "93b885adfe0da089cdf634904fd59f71");
}

}  // namespace
}  // namespace lansong
