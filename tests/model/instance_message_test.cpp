// The one-instance channel's message: lines as the host writes them are read back whole,
// however they arrive; any other form, anything over the limits and any line that is not plain
// text is refused whole, and the answers' words and Windows results read back.
#include "model/instance_message.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace lansong {
namespace {

using State = ChannelMessageReader::State;

ChannelMessageReader readWhole(const std::string& bytes) {
    ChannelMessageReader reader;
    reader.add(bytes);
    return reader;
}

TEST(InstanceMessageTest, LinesComeBackWholeHoweverTheBytesArrive) {
    const std::vector<std::string> lines = {
        "https://item.taobao.com/item.htm?id=738001",
        "/home/用户/.local/share/lansong/browser-pages/p.mhtml"};
    const std::string message = linesMessage(lines);
    EXPECT_EQ(message.rfind("lansong-lines 1 ", 0), 0u);

    ChannelMessageReader whole = readWhole(message);
    EXPECT_EQ(whole.state(), State::complete);
    EXPECT_EQ(whole.lines(), lines);

    // A byte at a time, as a slow socket may hand them over.
    ChannelMessageReader trickle;
    for (std::size_t i = 0; i + 1 < message.size(); ++i) {
        ASSERT_EQ(trickle.add(message.substr(i, 1)), State::incomplete) << i;
    }
    EXPECT_EQ(trickle.add(message.substr(message.size() - 1)), State::complete);
    EXPECT_EQ(trickle.lines(), lines);

    // More after a complete message makes it a message of another form.
    EXPECT_EQ(whole.add("x"), State::refused);
    EXPECT_TRUE(whole.lines().empty());
}

TEST(InstanceMessageTest, NothingSentIsALaterStartAskingToComeForward) {
    ChannelMessageReader reader;
    EXPECT_TRUE(reader.nothingCame());
    EXPECT_EQ(reader.add(""), State::incomplete);
    EXPECT_TRUE(reader.nothingCame());
    reader.add("lan");
    EXPECT_FALSE(reader.nothingCame());
}

struct RefusedCase {
    const char* what;
    std::string bytes;
    IntakeAnswer why;
};

class InstanceMessageRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(InstanceMessageRefusalTest, IsRefusedWhole) {
    const RefusedCase& c = GetParam();
    ChannelMessageReader reader = readWhole(c.bytes);
    EXPECT_EQ(reader.state(), State::refused);
    EXPECT_EQ(reader.refusal(), c.why);
    EXPECT_TRUE(reader.lines().empty());
}

std::string framed(const std::string& payload) {
    return "lansong-lines 1 " + std::to_string(payload.size()) + "\n" + payload;
}

const RefusedCase kRefused[] = {
    {"another program's words", "GET / HTTP/1.1\r\n\r\n", IntakeAnswer::badMessage},
    {"another version", "lansong-lines 2 4\nabc\n", IntakeAnswer::badMessage},
    {"no length", "lansong-lines 1 \nabc\n", IntakeAnswer::badMessage},
    {"a length with a sign", "lansong-lines 1 +4\nabc\n", IntakeAnswer::badMessage},
    {"a length with leading zeros", "lansong-lines 1 04\nabc\n", IntakeAnswer::badMessage},
    {"an endless header", "lansong-lines 1 " + std::string(40, '1'), IntakeAnswer::badMessage},
    {"no lines", "lansong-lines 1 0\n", IntakeAnswer::badMessage},
    {"more than announced", "lansong-lines 1 2\nabc\n", IntakeAnswer::badMessage},
    {"no line feed at the end", framed("abc"), IntakeAnswer::badMessage},
    {"an empty line", framed("a\n\nb\n"), IntakeAnswer::badMessage},
    {"a carriage return", framed("a\r\n"), IntakeAnswer::badMessage},
    {"a tab", framed("a\tb\n"), IntakeAnswer::badMessage},
    {"a zero byte", framed(std::string("a\0b\n", 4)), IntakeAnswer::badMessage},
    {"bytes that are not UTF-8", framed("\xB0\xA1\n"), IntakeAnswer::badMessage},
    {"a payload over 1 MiB", "lansong-lines 1 1048577\n", IntakeAnswer::tooLarge},
    {"a line over 8 KiB", framed(std::string(8193, 'a') + "\n"), IntakeAnswer::tooLarge},
    {"over 2000 lines", framed([] {
         std::string many;
         for (int i = 0; i < 2001; ++i) many += "a\n";
         return many;
     }()),
     IntakeAnswer::tooLarge},
};

std::string caseName(const ::testing::TestParamInfo<RefusedCase>& refused) {
    std::string name;
    for (const char c : std::string(refused.param.what)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Forms, InstanceMessageRefusalTest, ::testing::ValuesIn(kRefused),
                         caseName);

TEST(InstanceMessageTest, TheLimitsThemselvesAreTaken) {
    std::vector<std::string> lines(kMaxChannelLines, "a");
    lines.back() = std::string(kMaxChannelLineBytes, 'b');
    EXPECT_EQ(readWhole(linesMessage(lines)).state(), State::complete);
}

TEST(InstanceMessageTest, AnswersReadBackFromTheirWordsAndResults) {
    for (const IntakeAnswer answer :
         {IntakeAnswer::started, IntakeAnswer::queued, IntakeAnswer::badMessage,
          IntakeAnswer::tooLarge, IntakeAnswer::badLine, IntakeAnswer::noPictureKinds,
          IntakeAnswer::notStarted, IntakeAnswer::notReady}) {
        EXPECT_EQ(answerOfWord(answerWord(answer)), answer) << answerWord(answer);
        EXPECT_EQ(intakeAnswerOfResult(intakeResult(answer)), answer) << answerWord(answer);
        // 0 is what a window that took nothing returns.
        EXPECT_NE(intakeResult(answer), 0);
    }
    EXPECT_EQ(answerWord(IntakeAnswer::queued), "queued");
    EXPECT_EQ(answerOfWord("Started"), std::nullopt);
    EXPECT_EQ(intakeAnswerOfResult(0), std::nullopt);
}

}  // namespace
}  // namespace lansong
