#include "model/log_text.h"

#include <gtest/gtest.h>

#include <string>

#include "model/main_window_model.h"

namespace lansong {
namespace {

std::string numberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\r\n";
    return text;
}

// The view gets only what came since it last looked, in one piece, and the log keeps its last
// lines, a line that has no line break yet included.
TEST(LogTextTest, KeepsItsLastLinesAndHandsOnOnlyWhatIsNew) {
    LogText log(3);
    log.append("a\r\nb\r\n");
    const LogUpdate first = log.takeUpdate();
    EXPECT_FALSE(first.whole);
    EXPECT_EQ(first.text, "a\r\nb\r\n");

    log.append("c\r\nd");
    log.append("e\r\nf\r\n");
    EXPECT_EQ(log.text(), "c\r\nde\r\nf\r\n");
    const LogUpdate second = log.takeUpdate();
    EXPECT_FALSE(second.whole);
    EXPECT_EQ(second.text, "c\r\nde\r\nf\r\n");

    const LogUpdate none = log.takeUpdate();
    EXPECT_FALSE(none.whole);
    EXPECT_EQ(none.text, "");
}

// More than the cap between two looks, or a replaced text, is handed on whole: what is waiting
// never outgrows the log.
TEST(LogTextTest, AnUpdatePastTheCapOrAReplacedTextIsTheWholeLog) {
    LogText log(3);
    log.append(numberedLines(1, 5));
    const LogUpdate pastCap = log.takeUpdate();
    EXPECT_TRUE(pastCap.whole);
    EXPECT_EQ(pastCap.text, numberedLines(3, 5));

    log.replace("x\r\n");
    const LogUpdate replaced = log.takeUpdate();
    EXPECT_TRUE(replaced.whole);
    EXPECT_EQ(replaced.text, "x\r\n");
    EXPECT_EQ(log.text(), "x\r\n");
}

TEST(LogTextTest, TheWindowsLogKeepsItsLastLinesOnly) {
    MainWindowModel model;
    const int lines = static_cast<int>(kLogLineCap) + 1000;
    for (int i = 1; i <= lines; ++i) {
        model.appendText(Control::downloadLogBox, std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(model.text(Control::downloadLogBox), numberedLines(1001, lines));
    EXPECT_EQ(model.takeLogUpdate(Control::downloadLogBox).text, numberedLines(1001, lines));
}

}  // namespace
}  // namespace lansong
