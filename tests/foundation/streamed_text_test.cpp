#include "foundation/streamed_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bytes.h"

namespace lansong {
namespace {

// What came in pieces is the text its bytes give, whatever the pieces: across the blocks it
// waits in, and cut at the first zero byte, while every byte is counted.
TEST(StreamedTextTest, GivesTheTextOfTheBytesThatCame) {
    std::string large;
    for (int i = 0; large.size() < (std::size_t{9} << 20); ++i) large += std::to_string(i) + ",";
    std::string zeroLate = large;
    zeroLate[zeroLate.size() - 10] = '\0';
    struct Case {
        const char* name;
        std::string body;
        std::size_t piece;
    };
    const std::vector<Case> cases = {
        {"nothing", "", 1},
        {"one piece", "<title>page</title>", 100},
        {"byte by byte", "<title>page</title>", 1},
        {"a zero inside a piece", std::string("ab\0cd", 5), 2},
        {"a zero first", std::string("\0abc", 4), 3},
        {"many blocks", large, 16384},
        {"many blocks, pieces across them", large, 70001},
        {"a zero near the end of many blocks", zeroLate, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamedText text;
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.body.data());
        for (std::size_t at = 0; at < c.body.size(); at += c.piece) {
            text.append(data + at, std::min(c.piece, c.body.size() - at));
        }
        EXPECT_EQ(text.bytes(), c.body.size());
        EXPECT_EQ(text.take(), textOfBytes(Bytes(c.body.begin(), c.body.end())));
        EXPECT_EQ(text.bytes(), 0u);
    }
}

// A try that failed part way leaves nothing behind for the next.
TEST(StreamedTextTest, ClearStartsAgain) {
    StreamedText text;
    const std::string first("broken\0", 7);
    text.append(reinterpret_cast<const std::uint8_t*>(first.data()), first.size());
    text.clear();
    const std::string second = "whole";
    text.append(reinterpret_cast<const std::uint8_t*>(second.data()), second.size());
    EXPECT_EQ(text.bytes(), 5u);
    EXPECT_EQ(text.take(), "whole");
}

}  // namespace
}  // namespace lansong
