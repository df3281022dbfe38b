/*
 * Checks the progress line, the column widths it is measured in, the choice of its language and
 * the closing summary. Terminal width and locale values are passed in as arguments, so no case
 * depends on the terminal or environment of the test run.
 */
#include "app/cli/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace lansong::cli {
namespace {

// Takes filled + empty + 3 columns: two brackets and the space before the text.
std::string bar(std::size_t filled, std::size_t empty) {
    return '[' + std::string(filled, '#') + std::string(empty, '.') + "] ";
}

TEST(ProgressLineTest, FitsTheTerminalInEitherLanguage) {
    // Line 2 of 4 half done: 37 % of the job.
    const JobProgress half{1, 4, 50, 5, 1};
    const JobProgress finished{4, 4, 0, 12, 0};
    struct Case {
        JobProgress progress;
        int columns;
        Language language;
        std::string expected;
    };
    const std::string english = "37%  1/4 done  5 new  1 failed";   // 30 columns
    const std::string chinese = "37%  已完成 1/4  新增 5  失败 1";  // 31 columns
    // Bar and text together fill columns - 1. At 80, 79 - 30 for the text - 3 for the bar's frame
    // leaves 46 cells, and 37 % of 46, rounded down, fills 17. At 20, a third field would need 13
    // + 2 + 5 = 20 columns where 19 may be used. A field left out makes no room for a bar: the row
    // of 40 with two failed lines has none, though its text is 30 columns wide too.
    const Case cases[] = {
        {half, 80, Language::english, bar(17, 29) + english},
        {half, 60, Language::english, bar(9, 17) + english},
        {half, 40, Language::english, bar(2, 4) + english},  // the narrowest bar
        {half, 38, Language::english, english},              // no room for a bar
        {half, 20, Language::english, "37%  1/4 done"},      // whole fields only
        {half, 3, Language::english, "37"},
        {half, 1, Language::english, ""},
        {half, 0, Language::english, ""},
        {half, 60, Language::chinese, bar(9, 16) + chinese},
        {half, 20, Language::chinese, "37%  已完成 1/4"},
        {finished, 44, Language::english, bar(8, 0) + "100%  4/4 done  12 new  0 failed"},
        // A style sheet may push the window's bar past 100; the line still counts as one.
        {{0, 2, 140, 0, 0}, 42, Language::english, bar(4, 4) + "50%  0/2 done  0 new  0 failed"},
        // Failed lines are a field of their own once there are some; it goes first when narrow.
        {{2, 4, 0, 3, 0, 1},
         60,
         Language::english,
         bar(5, 6) + "50%  2/4 done  3 new  0 failed  1 line failed"},
        {{2, 4, 0, 3, 1, 2},
         48,
         Language::english,
         "50%  2/4 done  3 new  1 failed  2 lines failed"},
        {{2, 4, 0, 3, 1, 2}, 40, Language::english, "50%  2/4 done  3 new  1 failed"},
        {{2, 4, 0, 3, 1, 2},
         60,
         Language::chinese,
         bar(6, 7) + "50%  已完成 2/4  新增 3  失败 1  地址失败 2"},
    };
    for (const Case& c : cases) {
        const std::string line = progressLine(c.progress, c.columns, c.language);
        EXPECT_EQ(line, c.expected) << c.columns << " columns";
        // The last column stays free, hence less-than; std::max lets 0 columns pass with a line of
        // width 0.
        EXPECT_LT(displayWidth(line), std::max(c.columns, 1)) << line;
    }
}

TEST(ProgressLineTest, CountsColumnsOfWideCharacters) {
    // Widths are terminal columns, not bytes or characters: （1/4） takes 2 + 3 + 2 = 7.
    EXPECT_EQ(displayWidth("abc"), 3);
    EXPECT_EQ(displayWidth("已完成"), 6);
    EXPECT_EQ(displayWidth("（1/4）"), 7);
    EXPECT_EQ(displayWidth("é"), 1);
    EXPECT_EQ(displayWidth("\xE5"), 1);  // a cut character still takes its place
}

TEST(ProgressLineTest, TheLocaleOfMessagesChoosesTheLanguage) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    // lcAll outranks lcMessages, which outranks lang: C.UTF-8 in the first gives English although
    // lang is zh_CN.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::english},
        {nullptr, nullptr, "zh_CN.UTF-8", Language::chinese},
        {nullptr, nullptr, "en_US.UTF-8", Language::english},
        {"C.UTF-8", nullptr, "zh_CN.UTF-8", Language::english},
        {"", "zh_TW.UTF-8", "en_US.UTF-8", Language::chinese},
        {"zh_CN.GB18030", "en_GB.UTF-8", nullptr, Language::chinese},
        {nullptr, "", "", Language::english},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageOf(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "-") << ' ' << (c.lcMessages ? c.lcMessages : "-") << ' '
            << (c.lang ? c.lang : "-");
    }
}

TEST(ProgressLineTest, TheSummaryLine) {
    // Three different counts, so that two of them swapped would show.
    EXPECT_EQ(summaryLine("/s/job", 3, 1, 2, Language::english),
              "job folder: /s/job  new files: 3  failed downloads: 1  failed lines: 2");
    EXPECT_EQ(summaryLine("/s/job", 3, 1, 2, Language::chinese),
              "任务文件夹：/s/job  新增文件：3  下载失败：1  地址处理失败：2");
}

}  // namespace
}  // namespace lansong::cli
