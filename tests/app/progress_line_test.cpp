#include "app/cli/progress_line.h"

#include <gtest/gtest.h>

#include <sstream>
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
    // The bar keeps room for the words the job may come to: "100%", every line done, as many
    // failed lines ("4 lines failed", "地址失败 4") and three-digit picture counts.
    const Case cases[] = {
        {half, 80, Language::english, bar(9, 16) + english},
        {half, 60, Language::english, bar(1, 4) + english},  // the narrowest bar
        {half, 56, Language::english, english},              // no room for the narrowest bar
        {half, 20, Language::english, "37%  1/4 done"},      // whole fields only
        {half, 3, Language::english, "37"},
        {half, 1, Language::english, ""},
        {half, 0, Language::english, ""},
        {half, 60, Language::chinese, bar(3, 5) + chinese},
        {half, 20, Language::chinese, "37%  已完成 1/4"},
        {finished, 63, Language::english, bar(8, 0) + "100%  4/4 done  12 new  0 failed"},
        // A style sheet may push the window's bar past 100; the line still counts as one.
        {{0, 2, 140, 0, 0}, 65, Language::english, bar(5, 5) + "50%  0/2 done  0 new  0 failed"},
        // Failed lines are a field of their own once there are some; it goes first when narrow.
        {{2, 4, 0, 3, 0, 1},
         64,
         Language::english,
         bar(4, 5) + "50%  2/4 done  3 new  0 failed  1 line failed"},
        {{2, 4, 0, 3, 1, 2},
         48,
         Language::english,
         "50%  2/4 done  3 new  1 failed  2 lines failed"},
        {{2, 4, 0, 3, 1, 2}, 40, Language::english, "50%  2/4 done  3 new  1 failed"},
        {{2, 4, 0, 3, 1, 2},
         60,
         Language::chinese,
         bar(4, 4) + "50%  已完成 2/4  新增 3  失败 1  地址失败 2"},
    };
    for (const Case& c : cases) {
        const std::string line = progressLine(c.progress, c.columns, c.language);
        EXPECT_EQ(line, c.expected) << c.columns << " columns";
        EXPECT_LT(displayWidth(line), std::max(c.columns, 1)) << line;
    }
}

// The bar's right end stays where it was from the job's first line to its last, while lines
// finish and fail.
TEST(ProgressLineTest, TheBarKeepsItsWidthWhenLinesFail) {
    const JobProgress states[] = {
        {0, 12, 0, 0, 0, 0}, {3, 12, 40, 7, 0, 0}, {5, 12, 0, 9, 1, 1}, {12, 12, 0, 15, 2, 12}};
    for (const Language language : {Language::english, Language::chinese}) {
        std::size_t end = 0;
        for (const JobProgress& progress : states) {
            const std::string line = progressLine(progress, 80, language);
            ASSERT_EQ(line.front(), '[') << line;
            if (end == 0) end = line.find("] ");
            EXPECT_EQ(line.find("] "), end) << line;
        }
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

TEST(ProgressLineTest, TheSummaryFitsEightyColumnsInEitherLanguage) {
    SummaryCounts job;
    job.jobFolder = "/s/job";
    job.newFiles = 3;
    job.failed = 1;
    job.failedLines = 2;
    SummaryCounts continued = job;
    continued.continued = true;
    continued.linesDone = 11;
    continued.lineCount = 12;
    continued.jobFiles = 103;
    EXPECT_EQ(summaryText(job, Language::english),
              "job folder: /s/job\nnew files: 3  failed downloads: 1  failed lines: 2\n");
    EXPECT_EQ(summaryText(job, Language::chinese),
              "任务文件夹：/s/job\n新增文件：3  下载失败：1  地址处理失败：2\n");
    EXPECT_EQ(summaryText(continued, Language::english),
              "job folder: /s/job\nnew files this run: 3  failed downloads: 1  failed lines: 2\n"
              "the job now: 11 of 12 lines done, 103 files\n");
    EXPECT_EQ(summaryText(continued, Language::chinese),
              "任务文件夹：/s/job\n本次新增文件：3  下载失败：1  地址处理失败：2\n"
              "任务现有：已完成 11/12 个地址，共 103 个文件\n");
    // Past the folder's own line, nothing wraps at 80 columns, with counts of six digits.
    for (SummaryCounts counts : {job, continued}) {
        counts.newFiles = counts.failed = counts.failedLines = counts.jobFiles = 999999;
        counts.linesDone = counts.lineCount = 999999;
        for (const Language language : {Language::english, Language::chinese}) {
            std::istringstream lines(summaryText(counts, language));
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line)) EXPECT_LE(displayWidth(line), 80) << line;
        }
    }
}

}  // namespace
}  // namespace lansong::cli
