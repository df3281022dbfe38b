#include "foundation/text_replace_each.h"

#include <gtest/gtest.h>

#include <random>

namespace lansong {
namespace {

Text replacedInTurn(Text text, const std::vector<TextReplacement>& replacements) {
    for (const TextReplacement& pair : replacements)
        text = replaceText(text, pair.needle, pair.replacement);
    return text;
}

struct EachCase {
    const char* name;
    Text text;
    std::vector<TextReplacement> replacements;
    Text expected;
};

class ReplaceEachTest : public ::testing::TestWithParam<EachCase> {};

TEST_P(ReplaceEachTest, GivesWhatTheCallsInTurnGive) {
    const EachCase& c = GetParam();
    EXPECT_EQ(replaceEach(c.text, c.replacements), c.expected);
    EXPECT_EQ(replacedInTurn(c.text, c.replacements), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceEachTest,
    ::testing::Values(EachCase{"Nothing", "abc", {}, "abc"},
                      EachCase{"EmptyText", "", {{"a", "b"}}, ""},
                      EachCase{"EmptyNeedle", "abc", {{"", "x"}}, "abc"},
                      EachCase{"EveryOccurrence", "a1 a1 a2", {{"a1", "X"}, {"a2", "Y"}}, "X X Y"},
                      // The earlier pair takes the overlap, even where the later one starts first.
                      EachCase{"EarlierWinsOverlap", "xabc", {{"abc", "1"}, {"xab", "2"}}, "x1"},
                      EachCase{"PrefixNeedleFirst",
                               "http://x/1.jpg_2.jpg",
                               {{"http://x/1.jpg", "A"}, {"http://x/1.jpg_2.jpg", "B"}},
                               "A_2.jpg"},
                      EachCase{"LongerNeedleFirst",
                               "http://x/1.jpg_2.jpg http://x/1.jpg",
                               {{"http://x/1.jpg_2.jpg", "B"}, {"http://x/1.jpg", "A"}},
                               "B A"},
                      EachCase{"SameNeedleTwice", "a a", {{"a", "1"}, {"a", "2"}}, "1 1"},
                      EachCase{"OwnOccurrencesDoNotOverlap", "aaa", {{"aa", "b"}}, "ba"},
                      // 95 5C is one character: its second byte is no backslash.
                      EachCase{"SecondByteIsNoMatch", "\x95\x5C\\", {{"\\", "/"}}, "\x95\x5C/"},
                      EachCase{"HalfCharacterAtTheEnd", "ab\xB0", {{"\xB0", "Z"}}, "ab\xB0"}),
    [](const auto& testCase) { return testCase.param.name; });

// Short texts and needles of a few characters, one of them Chinese, against the calls in turn;
// the texts also hold lone lead bytes. Needles are whole characters, as addresses cut at a quote
// are, and the replacements use letters no needle has, as file addresses never hold a web one.
TEST(ReplaceEachTest, AgreesWithTheCallsInTurnOnRandomTexts) {
    std::mt19937 random(7);
    const std::vector<Text> characters = {"a", "b", "\xB0\xA1"};
    const auto word = [&](std::size_t most, bool loneLeadBytes) {
        Text text;
        const std::size_t length = 1 + random() % most;
        for (std::size_t i = 0; i < length; ++i) {
            const std::size_t pick = random() % (characters.size() + (loneLeadBytes ? 1 : 0));
            text += pick < characters.size() ? characters[pick] : Text("\xB0");
        }
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const Text text = word(20, true);
        std::vector<TextReplacement> replacements;
        const std::size_t count = 1 + random() % 5;
        for (std::size_t i = 0; i < count; ++i)
            replacements.push_back({word(3, false), Text(1, static_cast<char>('W' + i % 4))});
        ASSERT_EQ(replaceEach(text, replacements), replacedInTurn(text, replacements))
            << "round " << round;
    }
}

}  // namespace
}  // namespace lansong
