#include "app/cli/shell_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

namespace lansong::cli {
namespace {

// What `sh` makes of a word: printed back by printf, byte for byte.
std::string asTheShellReadsIt(const std::string& word) {
    std::string read;
    if (FILE* output = ::popen(("printf '%s' " + word).c_str(), "r")) {
        char buffer[256];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
            read.append(buffer, got);
        ::pclose(output);
    }
    return read;
}

TEST(ShellWordsTest, ThePosixShellReadsBackEveryWordAsItWas) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/pictures/job", "/home/u/pictures/job"},
        {"/home/u/图片/2014358共淘图12个地址", "'/home/u/图片/2014358共淘图12个地址'"},
        {"it's here", "'it'\\''s here'"},
        {"a$HOME`x`\\b\"c*?;&|<>(){}~!#", "'a$HOME`x`\\b\"c*?;&|<>(){}~!#'"},
        {"chrome:Profile 1", "'chrome:Profile 1'"},
        {"", "''"},
    };
    for (const auto& [word, quoted] : cases) {
        EXPECT_EQ(shellWord(word, Shell::posix), quoted) << word;
        EXPECT_EQ(asTheShellReadsIt(shellWord(word, Shell::posix)), word) << word;
    }
}

// cmd.exe expands %NAME% even inside double quotes, and the C runtime takes a backslash before
// a double quote for an escape.
TEST(ShellWordsTest, CmdQuotesWhatItWouldReadOtherwise) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Users\\u\\Pictures\\job", "C:\\Users\\u\\Pictures\\job"},
        {"C:\\Users\\u\\图片\\2014358共淘图12个地址", "C:\\Users\\u\\图片\\2014358共淘图12个地址"},
        {"C:\\My Pictures\\job", "\"C:\\My Pictures\\job\""},
        {"C:\\a&b (1)", "\"C:\\a&b (1)\""},
        {"C:\\100%\\%PATH%", "\"C:\\100\"^%\"\\\\\"^%\"PATH\"^%\"\""},
        {"C:\\end with space \\", "\"C:\\end with space \\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"", "\"\""},
    };
    for (const auto& [word, quoted] : cases) EXPECT_EQ(shellWord(word, Shell::cmd), quoted) << word;
}

}  // namespace
}  // namespace lansong::cli
