#include "foundation/line_ends.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

TEST(LineEndsTest, EachOfTheThreeEndsOneLine) {
    EXPECT_EQ(withCrLfLineEnds("a\r\nb\nc\rd"), "a\r\nb\r\nc\r\nd");
    // Two ends are two lines: LF CR is not one.
    EXPECT_EQ(withCrLfLineEnds("a\n\rb\r\r\n"), "a\r\n\r\nb\r\n\r\n");
    EXPECT_EQ(withCrLfLineEnds("no end"), "no end");
}

}  // namespace
}  // namespace lansong
