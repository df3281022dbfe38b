#include "foundation/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lansong {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    EXPECT_TRUE(eachLineOf(text, [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    }));
    return lines;
}

// LF, CR LF and CR alone each end a line; a break at the very end adds none, one between two
// breaks is an empty line, as splitText at CR LF gives them.
TEST(TextLinesTest, EachLineEndEndsOneLine) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\r\na", {"", "a"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"\n\n", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linesOf(c.text), c.lines);
    }
    // The walk stops where the taker says.
    int taken = 0;
    EXPECT_FALSE(eachLineOf("a\nb\nc", [&taken](std::string_view) { return ++taken < 2; }));
    EXPECT_EQ(taken, 2);
}

TEST(TextLinesTest, LinesComeBackAsAdded) {
    TextLines lines({"http://a/1.jpg", "", "二号\t%"});
    lines.add("last");
    ASSERT_EQ(lines.count(), 4);
    EXPECT_EQ(lines.at(1), "http://a/1.jpg");
    EXPECT_EQ(lines.at(2), "");
    EXPECT_EQ(lines.view(3), "二号\t%");
    EXPECT_EQ(textAt(lines, 4), "last");
    EXPECT_EQ(lines.bytes(), std::string("http://a/1.jpg二号\t%last").size());
    EXPECT_EQ(lines, TextLines(TextList{"http://a/1.jpg", "", "二号\t%", "last"}));
    EXPECT_FALSE(lines == TextLines(TextList{"http://a/1.jpg", "二号\t%", "", "last"}));
}

}  // namespace
}  // namespace lansong
