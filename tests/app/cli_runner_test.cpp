#include "app/cli/cli_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/clock_override.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong::cli {
namespace {

using lansong::testing::FixtureServer;
using lansong::testing::listNativeFolder;
using lansong::testing::nativeExists;
using lansong::testing::readNativeFile;
using lansong::testing::TempFolder;
using lansong::testing::TestClock;
using lansong::testing::writeNativeFile;
using Args = std::vector<std::string>;

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Every job here starts at 5 March 2014, 08:07:30.
const TestClock& jobClock() {
    static const TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    return clock;
}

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

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CliRunnerTest : public ::testing::Test {
protected:
    CliRunnerTest() {
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }
    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
    // The job folder of a job of n lines at the fixed clock, under the save folder.
    std::string jobFolder(int lineCount, const std::string& save = "") const {
        return (save.empty() ? folder.path() : save) + "/20143587共淘图" +
               std::to_string(lineCount) + "个地址";
    }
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
    EXPECT_EQ(linesOf(r.out),
              (std::vector<std::string>{
                  "（）正在创建文件夹名为：20143587共淘图1个地址",
                  "（）文件夹：《20143587共淘图1个地址》已创建成功！",
                  "（1/1）正在下载，请稍等……",
                  "（1/1）全部下载完毕！",
                  "job folder: " + jobFolder(1) + "  new files: 1  failed downloads: 0",
              }));
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
}

TEST_F(CliRunnerTest, FailedDownloadsGiveExitStatusOne) {
    const CliResult r = runWith({"-o", folder.path(), picture("1.jpg"), picture("gone.jpg")});

    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "（2/2）全部下载完毕！有1个图片下载失败。");
    EXPECT_EQ(lines.back(), "job folder: " + jobFolder(2) + "  new files: 1  failed downloads: 1");
    EXPECT_EQ(listNativeFolder(jobFolder(2)), std::vector<std::string>{"1.jpg"});
}

struct RefusedCase {
    const char* what;
    Args arguments;  // "SAVE" stands for the temporary folder, "URL" for a served picture
    std::string err;
};

TEST_F(CliRunnerTest, AJobThatDoesNotStartGivesExitStatusTwoAndSaysWhy) {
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
         "lansong-cli: cannot read SAVE/missing.txt\n"},
        {"a folder as the list file", {"URL", "-i", "SAVE"}, "lansong-cli: cannot read SAVE\n"},
    };
    for (const RefusedCase& c : cases) {
        Args arguments = {"-o", folder.path()};
        for (std::string argument : c.arguments) {
            if (argument == "URL") argument = picture("1.jpg");
            if (argument.rfind("SAVE", 0) == 0) argument.replace(0, 4, folder.path());
            arguments.push_back(argument);
        }
        std::string err = c.err;
        if (const auto at = err.find("SAVE"); at != std::string::npos) {
            err.replace(at, 4, folder.path());
        }

        const CliResult r = runWith(arguments);

        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_EQ(r.err, err) << c.what;
        EXPECT_EQ(r.out.find("job folder:"), std::string::npos) << c.what;
    }
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{"a file"});
    EXPECT_TRUE(asked().empty());
}

TEST_F(CliRunnerTest, ASaveFolderThatCannotHoldTheJobFolderGivesExitStatusTwo) {
    writeNativeFile(folder.native("a file"), "x");
    for (const std::string& save : {folder.native("missing"), folder.native("a file")}) {
        const CliResult r = runWith({"-o", save, picture("1.jpg")});

        EXPECT_EQ(r.status, 2) << save;
        EXPECT_EQ(
            r.err.rfind("lansong-cli: 无法创建文件夹：" + save + "\\20143587共淘图1个地址", 0), 0u)
            << r.err;
        EXPECT_EQ(r.out.find("job folder:"), std::string::npos) << r.out;
    }
    EXPECT_TRUE(asked().empty());
}

TEST_F(CliRunnerTest, FlagsActInTheOrderGiven) {
    // --package turns detail back on, so the job has a picture kind; the other way round it
    // has none.
    const CliResult on = runWith({"-o", folder.path(), "--no-main", "--no-other", "--no-detail",
                                  "--package", picture("1.jpg")});
    EXPECT_EQ(on.status, 0) << on.err;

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
        TempFolder save;
        const std::string list = folder.native(name);
        writeNativeFile(list, content);
        server.clearRequests();

        const CliResult r = runWith({"-q", "-o", save.path(), "-i", list});

        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(listNativeFolder(jobFolder(2, save.path())),
                  (std::vector<std::string>{"1.jpg", "2.jpg"}))
            << name;
        EXPECT_EQ(asked(), (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg"})) << name;
    }
}

TEST_F(CliRunnerTest, LinesComeFromArgumentsThenEachListInOrderWithDashForStandardInput) {
    const std::string list = folder.native("list.txt");
    writeNativeFile(list, picture("2.jpg") + "\n\n");
    TempFolder save;

    const CliResult r = runWith({"-i", list, "-o", save.path(), picture("1.jpg"), "-i", "-"},
                                picture("3.jpg") + "\r\n" + picture("4.jpg") + "\r\n");

    EXPECT_EQ(r.status, 0) << r.err;
    // The empty line of the list file is a line of the job.
    EXPECT_EQ(asked(), (std::vector<std::string>{"/p/1.jpg", "/p/2.jpg", "/p/3.jpg", "/p/4.jpg"}));
    EXPECT_NE(r.out.find("（5/5）全部下载完毕！"), std::string::npos) << r.out;
    EXPECT_TRUE(nativeExists(jobFolder(5, save.path()) + "/4.jpg"));
}

TEST_F(CliRunnerTest, AListThatIsNotUtf8IsTakenAsGbk) {
    // "下载" in GBK; its bytes are not valid UTF-8.
    server.serve("/p/%CF%C2%D4%D8.jpg", "gbk picture", "image/jpeg");
    const std::string list = folder.native("gbk.txt");
    writeNativeFile(list, server.url("/p/") + "\xCF\xC2\xD4\xD8.jpg\r\n");

    const CliResult r = runWith({"-q", "-o", folder.path(), "-i", list});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/下载.jpg"), "gbk picture");
}

TEST_F(CliRunnerTest, QuietPrintsOnlyTheSummary) {
    const CliResult r = runWith({"-q", "-o", folder.path(), picture("1.jpg")});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "job folder: " + jobFolder(1) + "  new files: 1  failed downloads: 0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliRunnerTest, AProgressBarRunsOnATerminalOnlyAndNotWhenQuiet) {
    const CliResult plain = runWith({"-o", folder.path(), picture("1.jpg")});
    EXPECT_EQ(plain.err, "");

    TempFolder quietSave;
    const CliResult quiet = runWith({"-q", "-o", quietSave.path(), picture("2.jpg")}, "", true);
    EXPECT_EQ(quiet.err, "");

    TempFolder save;
    const CliResult shown = runWith({"-o", save.path(), picture("2.jpg")}, "", true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("1/1  100%  new files: 1"), std::string::npos) << shown.err;
    // The bar is cleared before the summary goes out.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");
}

TEST_F(CliRunnerTest, TheSaveFolderDefaultsToTheCurrentDirectory) {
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
    EXPECT_EQ(r.out, "job folder: " + jobFolder(1, save) + "  new files: 1  failed downloads: 0\n");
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
        EXPECT_EQ(r.out,
                  "job folder: " + jobFolder(1, save) + "  new files: 1  failed downloads: 0\n");
        EXPECT_EQ(readNativeFile(jobFolder(1, save) + "/1.jpg"), "picture 1.jpg")
            << ::testing::PrintToString(name);
    }
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listNativeFolder(folder.path()), sorted) << "nothing beside the save folders";
}

TEST_F(CliRunnerTest, HelpAndVersionRunNoJob) {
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
