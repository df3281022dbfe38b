/*
 * Checks the conversions between numbers and Text, and two arithmetic helpers, against fixed
 * expected values. Text inputs hold GBK bytes, so full-width digits must be folded to ASCII before
 * a number is read from them. Unreadable input is expected to give 0. Table-driven tests stream
 * the input on failure, which tells which row broke.
 */
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace lansong {
namespace {

TEST(TextOfIntTest, PlainDecimal) {
    EXPECT_EQ(textOfInt(7), "7");
    EXPECT_EQ(textOfInt(-3), "-3");
    EXPECT_EQ(textOfInt(0), "0");
    EXPECT_EQ(textOfInt(std::numeric_limits<int>::min()), "-2147483648");
}

TEST(TextOfDoubleTest, ThirteenSignificantDigitsAndThreeDigitExponents) {
    // Thirteen digits round 0.30000000000000004 to 0.3. 9999999999999 has exactly thirteen digits
    // and stays plain, while 1e13 needs fourteen and switches to an exponent.
    const std::pair<double, Text> cases[] = {
        {9.0, "9"},
        {7.1, "7.1"},
        {10.0, "10"},
        {0.1 + 0.2, "0.3"},
        {-2.5, "-2.5"},
        {1e15, "1e+015"},
        {1e13, "1e+013"},
        {9999999999999.0, "9999999999999"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {1.5e-100, "1.5e-100"},
        {123.456, "123.456"},
        {0.0, "0"},
        {1.0 / 3.0, "0.3333333333333"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(textOfDouble(value), expected) << value;
    }
}

TEST(NumberOfTextTest, LongestNumericPrefixAfterFolding) {
    // An exponent counts only with digits after it: "-3.5e2x" gives -350, but "1e" gives 1. "0x10"
    // stops at the x, so hexadecimal is not read.
    const std::pair<Text, double> cases[] = {
        {"7.2", 7.2},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"<span>", 0},
        {"  -3.5e2x", -350},
        {"1e", 1},
        {".5", 0.5},
        {"5.", 5},
        {"+4", 4},
        {"-", 0},
        {"0x10", 0},
        {"inf", 0},
        {"\xA3\xB7\xA3\xAE\xA3\xB1", 7.1},  // full-width 7.1
        {"\xA1\xA1"
         "8",
         8},  // full-width space before it
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(numberOfText(text), expected) << text;
    }
}

TEST(IntOfTextTest, CIntegerConversionAfterFolding) {
    // Values outside int stop at its limits instead of wrapping.
    const std::pair<Text, int> cases[] = {
        {"123", 123},
        {"x4F", 0},
        {" -42abc", -42},
        {"", 0},
        {"3.9", 3},
        {"+7", 7},
        {"\t\r\n5", 5},
        {"\xA3\xB1\xA3\xB2", 12},  // full-width 12
        {"99999999999", std::numeric_limits<int>::max()},
        {"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(intOfText(text), expected) << text;
    }
}

TEST(FoldFullWidthTest, FoldsOnlyTheListedCharacters) {
    // A3 A1 to A3 FE lie 0x80 above ASCII in the second byte: A1 becomes 21, "!".
    EXPECT_EQ(foldFullWidth("\xA3\xA1\xA3\xFE\xA1\xA1\xA1\xAB\xA1\xEE\xA1\xEF"), "!~ ~**");
    EXPECT_EQ(foldFullWidth("\xD6\xD0"
                            "a"),
              "\xD6\xD0"
              "a");
    // A3 B1 starting at a second byte is not a character.
    EXPECT_EQ(foldFullWidth("\xB0\xA3\xB1"), "\xB0\xA3\xB1");
}

TEST(FloorToIntTest, FloorsWithATolerance) {
    // 2.9999999999995 is 5e-13 below 3 and counts as 3; 2.999999 is 1e-6 below and still floors to
    // 2.
    const std::pair<double, int> cases[] = {
        {2.5, 2},   {-2.5, -3}, {2.9999999999995, 3}, {-2.9999999999995, -3},
        {-0.5, -1}, {3.0, 3},   {2.999999, 2},        {0.0, 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(floorToInt(value), expected) << value;
    }
}

TEST(RemainderOfTest, KeepsTheSignOfTheDividend) {
    EXPECT_DOUBLE_EQ(remainderOf(7, 3), 1);
    // -7 is -2 * 3 - 1, so the result is -1, not 2.
    EXPECT_DOUBLE_EQ(remainderOf(-7, 3), -1);
    EXPECT_DOUBLE_EQ(remainderOf(25.5, 10), 5.5);
}

}  // namespace
}  // namespace lansong
