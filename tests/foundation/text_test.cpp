#include "foundation/text.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

// GBK characters whose second byte is an ASCII value the logic searches for.
const Text kSecondByteBackslash = "\x95\x5C";  // second byte is "\\"
const Text kSecondByteBracket = "\x95\x5D";    // second byte is "]"
const Text kChinese = "\xD6\xD0";              // 中
const Text kFullWidthSpace = "\xA1\xA1";

struct FindCase {
    const char* name;
    Text haystack;
    Text needle;
    int expected;
};

class FindTextTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextTest, FindsFirstOccurrenceAtACharacterStart) {
    const FindCase& c = GetParam();
    EXPECT_EQ(findText(c.haystack, c.needle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    ::testing::Values(
        FindCase{"plain", "abcabc", "ca", 3}, FindCase{"missing", "abc", "x", -1},
        FindCase{"needle_longer_than_text", "ab", "abc", -1},
        FindCase{"empty_needle", "abc", "", 1}, FindCase{"empty_both", "", "", -1},
        FindCase{"empty_haystack", "", "a", -1},
        FindCase{"backslash_only_as_second_byte", "a" + kSecondByteBackslash + "b", "\\", -1},
        FindCase{"real_backslash_after_it", "a" + kSecondByteBackslash + "\\b", "\\", 4},
        FindCase{"bracket_as_second_byte", kSecondByteBracket + "]", "]", 3},
        // Five high bytes in a row: the first "\\" is the second byte of 95 5C.
        FindCase{"long_run_of_high_bytes", kChinese + kChinese + "\x95\\\\", "\\", 7},
        FindCase{"chinese_needle", "ab" + kChinese + "cd", kChinese, 3},
        FindCase{"chinese_needle_misaligned", "\xB1" + kChinese + "\xD0", kChinese, -1},
        FindCase{"case_sensitive", "ABC", "b", -1},
        FindCase{"lead_byte_at_the_end", "ab\xD6", "\xD6", -1}),
    [](const auto& testCase) { return testCase.param.name; });

struct SplitCase {
    const char* name;
    Text text;
    Text separator;
    TextList expected;
};

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, KeepsEmptyPiecesButNoEmptyRemainder) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(splitText(c.text, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    ::testing::Values(SplitCase{"empty_text", "", ",", {}},
                      SplitCase{"empty_middle_piece", "a,,b", ",", {"a", "", "b"}},
                      SplitCase{"leading_separator", ",a", ",", {"", "a"}},
                      SplitCase{"trailing_separator", "a,", ",", {"a"}},
                      SplitCase{"two_trailing_separators", "a,,", ",", {"a", ""}},
                      SplitCase{"lone_separator", ",", ",", {""}},
                      SplitCase{"no_separator", "abc", ",", {"abc"}},
                      SplitCase{"empty_separator", "abc", "", {"abc"}},
                      SplitCase{"crlf_trailing", "x\r\ny\r\n", "\r\n", {"x", "y"}},
                      SplitCase{"crlf_blank_line", "x\r\n\r\ny", "\r\n", {"x", "", "y"}},
                      SplitCase{"crlf_leading", "\r\nx", "\r\n", {"", "x"}},
                      SplitCase{"separator_as_second_byte",
                                "a" + kSecondByteBackslash + "b\\c",
                                "\\",
                                {"a" + kSecondByteBackslash + "b", "c"}}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ReplaceTextTest, ReplacesNonOverlappingOccurrencesLeftToRight) {
    EXPECT_EQ(replaceText("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceText("a)b)", ")", "\""), "a\"b\"");
    // The replacement is never scanned again.
    EXPECT_EQ(replaceText("\r\n\r\n\r\n\r\n", "\r\n\r\n", "\r\n"), "\r\n\r\n");
    EXPECT_EQ(replaceText("", "a", "b"), "");
    EXPECT_EQ(replaceText("abc", "", "x"), "abc");
    EXPECT_EQ(replaceText("abc", "x", "y"), "abc");
    EXPECT_EQ(replaceText(kSecondByteBackslash + "\\", "\\", "/"), kSecondByteBackslash + "/");
}

TEST(ReplaceTextTest, CaseInsensitiveFoldsOnlyAsciiLetters) {
    EXPECT_EQ(removeText("x.CSV", ".csv", false), "x");
    EXPECT_EQ(removeText("x.CSV", ".csv", true), "x.CSV");
    EXPECT_EQ(replaceText("<A href><a HREF>", "<a href>", "", false), "");
    // A letter in a second byte is never part of a match (95 41 is one character).
    EXPECT_EQ(removeText("\x95"
                         "Ab",
                         "ab", false),
              "\x95"
              "Ab");
    EXPECT_EQ(removeText("\x95"
                         "AAb",
                         "ab", false),
              "\x95"
              "A");
    // Half a character at the end stops the scan in both forms (found by the text fuzz target).
    for (const bool caseSensitive : {true, false}) {
        EXPECT_EQ(replaceText("ab\xB0", "\xB0", "Z", caseSensitive), "ab\xB0") << caseSensitive;
    }
}

TEST(ReplaceTextTest, OneCharacterInPlaceAsReplaceTextDoes) {
    // A byte after a lead byte is that character's second byte, even a ")".
    for (const Text& text : {Text("a)b)"), Text(""), Text("\x95)a)"), Text("a)\x95"),
                             kChinese + ")" + kSecondByteBracket + ")"}) {
        Text inPlace = text;
        replaceCharacterInPlace(inPlace, ')', '"');
        EXPECT_EQ(inPlace, replaceText(text, ")", "\"")) << text;
    }
}

TEST(RemoveTextTest, RemovesEveryOccurrence) {
    EXPECT_EQ(removeText("a.jpg_.webp_.webp", "_.webp"), "a.jpg");
}

TEST(SliceTest, LeftRightMidClampToTheText) {
    EXPECT_EQ(rightText("ab", 5), "ab");
    EXPECT_EQ(rightText("abc", 2), "bc");
    EXPECT_EQ(rightText("abc", 0), "");
    EXPECT_EQ(leftText("ab", 0), "");
    EXPECT_EQ(leftText("abc", 2), "ab");
    EXPECT_EQ(leftText("abc", -1), "");
    EXPECT_EQ(midText("abc", 4, 1), "");
    EXPECT_EQ(midText("abc", 0, 1), "");
    EXPECT_EQ(midText("abc", 2, 5), "bc");
    EXPECT_EQ(midText("abc", 2, 0), "");
    EXPECT_EQ(textLength(kChinese + "a"), 3);
}

TEST(UpperTextTest, ChangesOnlyAsciiLettersAtCharacterStarts) {
    EXPECT_EQ(upperText("ab" + kChinese + "z1"), "AB" + kChinese + "Z1");
    // 0x95 0x61 is one character: its second byte "a" stays.
    EXPECT_EQ(upperText("\x95"
                        "ab"),
              "\x95"
              "aB");
}

TEST(TrimTextTest, RemovesSpacesAndFullWidthSpacesOnly) {
    EXPECT_EQ(trimText(kFullWidthSpace + " a b " + kFullWidthSpace), "a b");
    EXPECT_EQ(trimText("a\t"), "a\t");
    EXPECT_EQ(trimText("\r\n a"), "\r\n a");
    EXPECT_EQ(trimText("   "), "");
    EXPECT_EQ(trimText(kFullWidthSpace), "");
    EXPECT_EQ(trimText(""), "");
    // A1 A1 inside "B0 A1 A1 A1" starts at the second byte of B0 A1: only the last pair is a space.
    EXPECT_EQ(trimText("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

TEST(CharCodeTest, FirstByteIsSigned) {
    EXPECT_EQ(charCode("\xB0\xA1"), -80);
    EXPECT_EQ(charCode("A"), 65);
    EXPECT_EQ(charCode(""), 0);
    EXPECT_EQ(charOfCode(0), "");
    EXPECT_EQ(charOfCode(65), "A");
    EXPECT_EQ(charOfCode(-80), "\xB0");
    EXPECT_EQ(charOfCode(0x141), "A");
}

}  // namespace
}  // namespace lansong

namespace lansong {
namespace {

TEST(TextBetweenTest, StopsAtTheEndMarkerOrTheNextStart) {
    struct Case {
        Text text, start, end, expected;
    };
    const Case cases[] = {
        {"a?id=12&x=1", "id=", "&", "12"},
        {"a?id=12id=34&x", "id=", "&", "12"},  // the next start comes first
        {"a?id=12", "id=", "&", "12"},         // to the end
        {"a?id=&x", "id=", "&", ""},
        {"no marker", "id=", "&", ""},
        {"<title>T</title>", "<title>", "</title>", "T"},
        {"<title>", "<title>", "</title>", ""},
        // A marker's bytes inside a Chinese character don't count.
        {"k=\x95\\v\\", "k=", "\\", "\x95\\v"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textBetween(c.text, c.start, c.end), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace lansong
