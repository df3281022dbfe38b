#include "app/cli/cli_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong::cli {
namespace {

using lansong::testing::EnvironmentOverride;
using lansong::testing::FixtureServer;
using lansong::testing::listNativeFolder;
using lansong::testing::nativeExists;
using lansong::testing::readNativeFile;
using lansong::testing::TempFolder;
using lansong::testing::TestClock;
using lansong::testing::writeNativeFile;
using Args = std::vector<std::string>;

struct CliResult {
    // No test expects -1, so a result whose status was not filled in fails its check.
    int status = -1;
    std::string out;
    std::string err;
};

// Every job here starts at 5 March 2014, 08:07:30.
const TestClock& jobClock() {
    // The job folder's name is made from this time, so a different value here also means changing
    // the literal in jobFolder and the status lines spelled out in the tests.
    static const TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    return clock;
}

// By default standard input is empty and the streams do not count as a terminal, so no progress
// bar is expected in `err`. The two outputs are kept apart here; how they interleave is lost, and
// tests that need it use screenOf instead.
CliResult runWith(const Args& arguments, const std::string& input = "", bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliResult result;
    result.status = runCli(arguments, {in, out, err, terminal}, jobClock());
    result.out = out.str();
    result.err = err.str();
    return result;
}

// The line breaks are dropped, and text without a final break still yields its last line. A check
// that must see the final "\n" compares the whole string instead.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture for each test, so a test begins with an empty request log and an
// empty folder. Inside one test both are shared by its runs.
class CliRunnerTest : public ::testing::Test {
protected:
    CliRunnerTest() {
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
            // The body contains the file's name, so reading a saved file back shows which picture
            // it came from: 1.jpg holds "picture 1.jpg".
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }
    // The name need not be one that is served: "gone.jpg" is used to get an HTTP 404.
    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
    // The job folder of a job of n lines at the fixed clock, under the save folder.
    std::string jobFolder(int lineCount, const std::string& save = "") const {
        // The digits are year, month, day, hour and minute without zero padding: 2014, 3, 5, 8, 7
        // gives 20143587. Seconds are left out, so two runs with equally many lines under one save
        // folder share a job folder. Tests that need separate results give each run its own save
        // folder.
        return (save.empty() ? folder.path() : save) + "/20143587共淘图" +
               std::to_string(lineCount) + "个地址";
    }
    // Paths come in the order the server logged them. That matches the order of the job's lines
    // only when transfers run one at a time, hence "--parallel 1" wherever the order is compared.
    std::vector<std::string> asked() const {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        return paths;
    }

    FixtureServer server;
    TempFolder folder;
};

TEST_F(CliRunnerTest, ASuccessfulJobPrintsItsStatusLinesAndSummaryInUtf8) {
    const CliResult r = runWith({"-o", folder.path(), picture("1.jpg")});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(linesOf(r.out), (std::vector<std::string>{
                                  "（）正在创建文件夹名为：20143587共淘图1个地址",
                                  "（）文件夹：《20143587共淘图1个地址》已创建成功！",
                                  "（1/1）正在下载，请稍等……",
                                  "（1/1）全部下载完毕！",
                                  "job folder: " + jobFolder(1),
                                  "new files: 1  failed downloads: 0  failed lines: 0",
                              }));
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
}

TEST_F(CliRunnerTest, FailedDownloadsGiveExitStatusOne) {
    const CliResult r = runWith({"-o", folder.path(), picture("1.jpg"), picture("gone.jpg")});

    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "（2/2）全部下载完毕！有1个图片下载失败。");
    EXPECT_EQ(lines[lines.size() - 2], "job folder: " + jobFolder(2));
    EXPECT_EQ(lines.back(), "new files: 1  failed downloads: 1  failed lines: 0");
    EXPECT_EQ(r.err, "lansong-cli: line 2: failed: " + picture("gone.jpg") + ": HTTP 404\n");
    EXPECT_EQ(listNativeFolder(jobFolder(2)), std::vector<std::string>{"1.jpg"});
}

struct RefusedCase {
    const char* what;
    Args arguments;  // "SAVE" stands for the temporary folder, "URL" for a served picture
    std::string err;
};

TEST_F(CliRunnerTest, AJobThatDoesNotStartGivesExitStatusTwoAndSaysWhy) {
    // Gives the save folder known content, so the listing after the loop shows both that no job
    // folder was created and that this file was left alone.
    writeNativeFile(folder.native("a file"), "x");
    const RefusedCase cases[] = {
        {"no picture kind",
         {"--no-main", "--no-detail", "--no-other", "URL"},
         "lansong-cli: 您还未选择要下载的是主图或细节图或其他图片呢！？\n"},
        {"no full stop in the input",
         {"http://localhost/item"},
         "lansong-cli: 宝贝链接还未输入！\n"},
        {"no lines at all", {}, "lansong-cli: 宝贝链接还未输入！\n"},
        {"an unknown option",
         {"--bogus", "URL"},
         "lansong-cli: unknown option --bogus\nTry 'lansong-cli --help'.\n"},
        {"an option without its value",
         {"URL", "-o"},
         "lansong-cli: option -o needs a value\nTry 'lansong-cli --help'.\n"},
        {"a missing list file",
         {"URL", "-i", "SAVE/missing.txt"},
         "lansong-cli: cannot read SAVE/missing.txt: no such file\n"},
        {"a folder as the list file",
         {"URL", "-i", "SAVE"},
         "lansong-cli: cannot read SAVE: not a regular file\n"},
    };
    for (const RefusedCase& c : cases) {
        // The valid save folder goes first, so a refusal comes from the case's own arguments. In
        // the case ending in a bare "-o", it is that second "-o" which lacks a value.
        Args arguments = {"-o", folder.path()};
        // Taken by value because the placeholders are replaced in the copy. "URL" must be the
        // whole argument, while "SAVE" is replaced as a prefix, so "SAVE/missing.txt" becomes a
        // path inside the temporary folder.
        for (std::string argument : c.arguments) {
            if (argument == "URL") argument = picture("1.jpg");
            if (argument.rfind("SAVE", 0) == 0) argument.replace(0, 4, folder.path());
            arguments.push_back(argument);
        }
        std::string err = c.err;
        // Replaces the first "SAVE" alone, which is enough because no expected message holds it
        // twice.
        if (const auto at = err.find("SAVE"); at != std::string::npos) {
            err.replace(at, 4, folder.path());
        }

        const CliResult r = runWith(arguments);

        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, err) << c.what;
        EXPECT_EQ(r.out.find("job folder:"), std::string::npos) << c.what;
    }
    // Checked once after the loop: a folder or request left by any of the cases would show up
    // here.
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{"a file"});
    EXPECT_TRUE(asked().empty());
}

// Said in the locale's language; in Chinese in the window's words.
TEST_F(CliRunnerTest, ASaveFolderThatCannotHoldTheJobFolderGivesExitStatusTwo) {
    writeNativeFile(folder.native("a file"), "x");
    for (const std::string& save : {folder.native("missing"), folder.native("a file")}) {
        const std::string job = save + "/20143587共淘图1个地址";
        const CliResult r = runWith({"-o", save, picture("1.jpg")});
        EXPECT_EQ(r.status, 2) << save;
        EXPECT_EQ(r.err, "lansong-cli: cannot make the folder " + job +
                             ": check that the save folder exists and can be written\n");
        EXPECT_EQ(r.out.find("job folder:"), std::string::npos) << r.out;

        const EnvironmentOverride chinese("LC_ALL", "zh_CN.UTF-8");
        const CliResult inChinese = runWith({"-o", save, picture("1.jpg")});
        EXPECT_EQ(inChinese.status, 2) << save;
        EXPECT_EQ(inChinese.err, "lansong-cli: 无法创建文件夹：" + job +
                                     "\n请检查保存位置是否存在、是否可以写入。\n");
    }
    EXPECT_TRUE(asked().empty());
}

// -v: each request and its answer on standard error, in the locale's language, and never a
// cookie the request carried.
TEST_F(CliRunnerTest, VerboseTellsEachRequestAndItsAnswer) {
    const std::string cookies = folder.native("cookies.txt");
    writeNativeFile(cookies, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tSECRET-VALUE\n");
    const std::regex englishLine("lansong-cli: GET " + picture("1.jpg") +
                                 ": 200, 13 bytes, [0-9]+ ms\n"
                                 "lansong-cli: GET " +
                                 picture("gone.jpg") + ": 404, [0-9]+ bytes, [0-9]+ ms\n");
    const std::regex chineseLine("lansong-cli: GET " + picture("1.jpg") +
                                 "：200，13 字节，[0-9]+ 毫秒\n"
                                 "lansong-cli: GET " +
                                 picture("gone.jpg") + "：404，[0-9]+ 字节，[0-9]+ 毫秒\n");
    for (const auto& [locale, expected] :
         {std::pair{"C", &englishLine}, std::pair{"zh_CN.UTF-8", &chineseLine}}) {
        const EnvironmentOverride language("LC_ALL", locale);
        TempFolder save;
        const CliResult r = runWith({"-q", "-v", "--parallel", "1", "--cookies", cookies, "-o",
                                     save.path(), picture("1.jpg"), picture("gone.jpg")});

        EXPECT_EQ(r.status, 1);
        std::string requests;
        for (const std::string& line : linesOf(r.err)) {
            if (line.find("GET ") != std::string::npos) requests += line + "\n";
        }
        EXPECT_TRUE(std::regex_match(requests, *expected)) << requests;
        EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << r.err;
    }
    ASSERT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests()[0].header("Cookie"), "session=SECRET-VALUE");
}

TEST_F(CliRunnerTest, FlagsActInTheOrderGiven) {
    // --package turns detail back on, so the job has a picture kind; the other way round it
    // has none.
    const CliResult on = runWith({"-o", folder.path(), "--no-main", "--no-other", "--no-detail",
                                  "--package", picture("1.jpg")});
    EXPECT_EQ(on.status, 0) << on.err;

    // The same options as above with the last two swapped: --no-detail now has the final word, so
    // nothing is left to download and the run is refused with status 2.
    const CliResult off = runWith({"-o", folder.path(), "--no-main", "--no-other", "--package",
                                   "--no-detail", picture("1.jpg")});
    EXPECT_EQ(off.status, 2);
    EXPECT_EQ(off.err, "lansong-cli: 您还未选择要下载的是主图或细节图或其他图片呢！？\n");
}

TEST_F(CliRunnerTest, ListFilesEndLinesWithLfOrCrLf) {
    const std::pair<const char*, std::string> files[] = {
        {"lf.txt", picture("1.jpg") + "\n" + picture("2.jpg") + "\n"},
        {"crlf.txt", picture("1.jpg") + "\r\n" + picture("2.jpg") + "\r\n"},
        {"no-final-break.txt", picture("1.jpg") + "\r\n" + picture("2.jpg")},
        {"mixed.txt", picture("1.jpg") + "\n" + picture("2.jpg") + "\r\n"},
    };
    for (const auto& [name, content] : files) {
        // All four lists give a two-line job, and so the same job folder name. With a shared save
        // folder, pictures from an earlier list could hide a failure in a later one.
        TempFolder save;
        const std::string list = folder.native(name);
        writeNativeFile(list, content);
        // The server outlives the iterations; without this, the second list would see four
        // requests instead of two.
        server.clearRequests();

        // One transfer at a time: the order of the requests is the order of the lines.
        const CliResult r = runWith({"-q", "--parallel", "1", "-o", save.path(), "-i", list});

        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(listNativeFolder(jobFolder(2, save.path())),
                  (std::vector<std::string>{"1.jpg", "2.jpg"}))
            << name;
        EXPECT_EQ(asked(), (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg"})) << name;
    }
}

TEST_F(CliRunnerTest, LinesComeFromArgumentsThenEachListInOrderWithDashForStandardInput) {
    const std::string list = folder.native("list.txt");
    // The second "\n" ends an empty line, so this file contributes two lines, not one.
    writeNativeFile(list, picture("2.jpg") + "\n\n");
    TempFolder save;

    // The picture given as an argument stands after the first -i yet is expected to be fetched
    // first: plain arguments precede the lists wherever they appear. The count is 1 argument, 2
    // lines from the file and 2 from standard input, making 5.
    const CliResult r =
        runWith({"--parallel", "1", "-i", list, "-o", save.path(), picture("1.jpg"), "-i", "-"},
                picture("3.jpg") + "\r\n" + picture("4.jpg") + "\r\n");

    EXPECT_EQ(r.status, 0) << r.err;
    // The empty line of the list file is a line of the job.
    EXPECT_EQ(asked(), (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"}));
    // Five lines but four requests: the empty line counts towards the total, asks for nothing and
    // does not spoil exit status 0.
    EXPECT_NE(r.out.find("（5/5）全部下载完毕！"), std::string::npos) << r.out;
    EXPECT_TRUE(nativeExists(jobFolder(5, save.path()) + "/4.jpg"));
}

TEST_F(CliRunnerTest, AListThatIsNotUtf8IsTakenAsGbk) {
    // "下载" in GBK; its bytes are not valid UTF-8.
    server.serve("/p/%CF%C2%D4%D8.jpg", "gbk picture", "image/jpeg");
    const std::string list = folder.native("gbk.txt");
    // The GBK bytes must reach the server unchanged, percent-encoded as in the served path, while
    // the saved file's name is expected in UTF-8. The last hex escape ends at the full stop, which
    // is not a hex digit.
    writeNativeFile(list, server.url("/p/") + "\xCF\xC2\xD4\xD8.jpg\r\n");

    const CliResult r = runWith({"-q", "-o", folder.path(), "-i", list});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/下载.jpg"), "gbk picture");
}

TEST_F(CliRunnerTest, QuietPrintsOnlyTheSummary) {
    const CliResult r = runWith({"-q", "-o", folder.path(), picture("1.jpg")});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "job folder: " + jobFolder(1) +
                         "\nnew files: 1  failed downloads: 0  failed lines: 0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliRunnerTest, AProgressBarRunsOnATerminalOnlyAndNotWhenQuiet) {
    const CliResult plain = runWith({"-o", folder.path(), picture("1.jpg")});
    EXPECT_EQ(plain.err, "");

    // Separate save folders keep the runs independent. Were the quiet run's picture already in the
    // last run's job folder, that run's "1 new" would no longer be a sure result.
    TempFolder quietSave;
    const CliResult quiet = runWith({"-q", "-o", quietSave.path(), picture("2.jpg")}, "", true);
    EXPECT_EQ(quiet.err, "");

    TempFolder save;
    const CliResult shown = runWith({"-o", save.path(), picture("2.jpg")}, "", true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("] 100%  1/1 done  1 new  0 failed"), std::string::npos) << shown.err;
    // The bar is cleared before the summary goes out.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 5), "\r\r\033[J");
}

// Standard output and standard error on one terminal of `columns`, as a person sees them: each
// part between two clearings of the bar, as the status lines printed and the bar drawn below
// them.
struct ScreenPart {
    std::string lines;
    std::string bar;
};

// Passes one stream as both standard output and standard error, which keeps the order in which
// status lines and bars were written. The width comes from a callback instead of a real terminal.
// The exit status is returned through `status` because the parts take the return value.
std::vector<ScreenPart> screenOf(const Args& arguments, int columns, int& status) {
    std::istringstream in;
    std::ostringstream screen;
    status =
        runCli(arguments, {in, screen, screen, true, [columns] { return columns; }}, jobClock());
    const std::string text = screen.str();
    std::vector<ScreenPart> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type clear = text.find("\r\033[J", start);
        // When no clearing is left, `clear` is npos and the length becomes huge; substr cuts it at
        // the end of the text, so the last part is the remainder.
        const std::string part = text.substr(start, clear - start);
        const std::string::size_type lastBreak = part.rfind('\n');
        // What follows the last line break is the bar. For "status\n[##] 50%\r" the lines are
        // "status\n" and the bar "[##] 50%"; a part without a break is a redraw, all bar and no
        // lines.
        const std::string::size_type barStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
        std::string bar = part.substr(barStart);
        // The cursor is left at the start of the bar.
        if (!bar.empty()) {
            EXPECT_EQ(bar.back(), '\r') << bar;
            bar.pop_back();
        }
        parts.push_back({part.substr(0, barStart), bar});
        if (clear == std::string::npos) break;
        // The clearing sequence is four characters long: carriage return, escape, "[" and "J".
        start = clear + 4;
    }
    return parts;
}

// The bar drawn right after the status line that holds `status`.
std::string barAfter(const std::vector<ScreenPart>& parts, const std::string& status) {
    for (const ScreenPart& part : parts) {
        // The added line break makes the status match up to its end, so a completion line without
        // failures is not mistaken for one that goes on to report them. The first match wins;
        // later redraws carry no status line.
        if (part.lines.find(status + "\n") != std::string::npos) return part.bar;
    }
    // Returned in place of an empty string, so that a missing status line is not confused with a
    // line that has no bar below it.
    return "(no such line)";
}

TEST_F(CliRunnerTest, TheBarFollowsItsStatusLineAndCountsTheWholeJob) {
    int status = -1;
    const std::vector<ScreenPart> parts = screenOf(
        {"-o", folder.path(), picture("1.jpg"), picture("gone.jpg"), picture("3.jpg")}, 60, status);

    EXPECT_EQ(status, 1);
    const std::string line1 = barAfter(parts, "（1/3）正在下载，请稍等……");
    EXPECT_NE(line1.find("] 0%  0/3 done  0 new  0 failed"), std::string::npos) << line1;
    const std::string line2 = barAfter(parts, "（2/3）正在下载，请稍等……");
    EXPECT_NE(line2.find("] 33%  1/3 done  1 new  0 failed"), std::string::npos) << line2;
    const std::string line3 = barAfter(parts, "（3/3）正在下载，请稍等……");
    EXPECT_NE(line3.find("] 66%  2/3 done  1 new  1 failed"), std::string::npos) << line3;
    const std::string end = barAfter(parts, "（3/3）全部下载完毕！有1个图片下载失败。");
    EXPECT_EQ(end, "[" + std::string(5, '#') + "] 100%  3/3 done  2 new  1 failed");
    // Every bar fits the 60 columns, and none is left standing under the summary.
    for (const ScreenPart& part : parts) EXPECT_LE(part.bar.size(), 59u) << part.bar;
    EXPECT_EQ(parts.back().lines, "job folder: " + jobFolder(3) +
                                      "\nnew files: 2  failed downloads: 1  failed lines: 0\n");
    EXPECT_EQ(parts.back().bar, "");
}

TEST_F(CliRunnerTest, AFailedLineIsNamedBetweenTheBarsAndCountedOnTheBar) {
    const std::string missing = folder.native("missing.csv");
    int status = -1;
    const std::vector<ScreenPart> parts =
        screenOf({"-o", folder.path(), missing, picture("1.jpg")}, 80, status);

    EXPECT_EQ(status, 1);
    bool named = false;
    for (const ScreenPart& part : parts) {
        named = named ||
                part.lines.find("lansong-cli: line 1: failed: " + missing) != std::string::npos;
    }
    EXPECT_TRUE(named);
    const std::string end = barAfter(parts, "（2/2）全部下载完毕！有1个地址处理失败。");
    EXPECT_NE(end.find("] 100%  2/2 done  1 new  0 failed  1 line failed"), std::string::npos)
        << end;
    EXPECT_EQ(parts.back().lines, "job folder: " + jobFolder(2) +
                                      "\nnew files: 1  failed downloads: 0  failed lines: 1\n");
}

TEST_F(CliRunnerTest, UnderAChineseLocaleTheBarAndTheSummaryAreChinese) {
    const EnvironmentOverride all("LC_ALL", nullptr);
    const EnvironmentOverride messages("LC_MESSAGES", nullptr);
    const EnvironmentOverride lang("LANG", "zh_CN.UTF-8");
    int status = -1;
    const std::vector<ScreenPart> parts =
        screenOf({"-o", folder.path(), picture("1.jpg")}, 30, status);

    EXPECT_EQ(status, 0);
    EXPECT_EQ(barAfter(parts, "（1/1）全部下载完毕！"), "100%  已完成 1/1  新增 1");
    EXPECT_EQ(parts.back().lines,
              "任务文件夹：" + jobFolder(1) + "\n新增文件：1  下载失败：0  地址处理失败：0\n");
}

TEST_F(CliRunnerTest, TheSaveFolderDefaultsToTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back before the checks;
    // later tests and relative paths depend on it.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const CliResult r = runWith({"-q", picture("1.jpg")});
    std::filesystem::current_path(before);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(nativeExists(jobFolder(1) + "/1.jpg"));
}

TEST_F(CliRunnerTest, ASaveFolderWithAChineseName) {
    const std::string save = folder.native("下载");
    std::filesystem::create_directory(save);

    const CliResult r = runWith({"-q", "--save", save, picture("1.jpg")});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "job folder: " + jobFolder(1, save) +
                         "\nnew files: 1  failed downloads: 0  failed lines: 0\n");
    EXPECT_TRUE(nativeExists(jobFolder(1, save) + "/1.jpg"));
}

// A save folder is used exactly as given: a byte that is not UTF-8 must not join the separator
// after it into one character (the job folder would be a sibling), and a character that the
// edges use for raw bytes must not turn into a separator (the job would go to another folder).
TEST_F(CliRunnerTest, ASaveFolderIsUsedExactlyAsGiven) {
    const std::vector<std::string> names = {"latin\xE9",
                                            "a\xEF\x9C\xAF"
                                            "b",
                                            "back\\slash"};
    for (const std::string& name : names) {
        const std::string save = folder.native(name);
        ASSERT_TRUE(std::filesystem::create_directory(save));

        const CliResult r = runWith({"-q", "-o", save, picture("1.jpg")});

        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "job folder: " + jobFolder(1, save) +
                             "\nnew files: 1  failed downloads: 0  failed lines: 0\n");
        EXPECT_EQ(readNativeFile(jobFolder(1, save) + "/1.jpg"), "picture 1.jpg")
            << ::testing::PrintToString(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listNativeFolder(folder.path()), sorted) << "nothing beside the save folders";
}

TEST_F(CliRunnerTest, HelpAndVersionRunNoJob) {
    // A complete, runnable job accompanies --help, so the empty folder and request log at the end
    // show that the option overrides it.
    const CliResult help = runWith({"--help", "-o", folder.path(), picture("1.jpg")});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: lansong-cli [OPTION]... [LINE]...\n", 0), 0u);
    EXPECT_EQ(help.err, "");

    const CliResult version = runWith({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lansong-cli 7.1\n");

    EXPECT_TRUE(asked().empty());
    EXPECT_TRUE(listNativeFolder(folder.path()).empty());
}

}  // namespace
}  // namespace lansong::cli
