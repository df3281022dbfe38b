#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/cli/progress_line.h"
#include "foundation/browser_cookies/browser_choice.h"

namespace lansong::cli {
namespace {

using Args = std::vector<std::string>;

// Options and lines may be mixed, and the lines keep their order. Input files add up, with "-"
// kept as a name, while the later of two save folders wins: "/later" replaces "/save".
TEST(CliOptionsTest, SortsArgumentsIntoLinesFilesFolderAndSwitches) {
    const ParseResult parsed =
        parseCommandLine({"a.jpg", "-i", "list.txt", "--no-main", "b.jpg", "-o", "/save", "-i", "-",
                          "-q", "--separate", "--save", "/later"});

    ASSERT_EQ(parsed.error, "");
    const CliOptions& o = parsed.options;
    EXPECT_EQ(o.lines, (Args{"a.jpg", "b.jpg"}));
    EXPECT_EQ(o.inputFiles, (Args{"list.txt", "-"}));
    EXPECT_EQ(o.saveFolder, "/later");
    EXPECT_TRUE(o.quiet);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(o.version);
    EXPECT_FALSE(o.job.mainPictures);
    EXPECT_TRUE(o.job.separatePackage);
}

TEST(CliOptionsTest, EverythingAfterADoubleDashIsALine) {
    // Without the double dash the last "-i" would be an error for its missing value; here it is
    // plain text like the rest.
    const ParseResult parsed = parseCommandLine({"--", "--main", "-q", "-i"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.lines, (Args{"--main", "-q", "-i"}));
    EXPECT_EQ(parsed.options.job, JobOptions{});
    EXPECT_FALSE(parsed.options.quiet);
}

TEST(CliOptionsTest, TheSpellingsOfTheUsualOptionSyntax) {
    struct Case {
        Args arguments;
        Args lines;
        Args inputFiles;
        // Empty optional and empty text differ: without the option there is no value, while
        // "--save=" gives "".
        std::optional<std::string> saveFolder;
        bool quiet;
    };
    // In a bundle, an option that takes a value takes the rest of the argument, so "-qo/s" is -q
    // and -o with "/s"; if nothing is left, the next argument is the value. Only the first "--" is
    // dropped, a second one is a line.
    const Case cases[] = {
        {{"--save=/s", "a"}, {"a"}, {}, "/s", false},
        {{"--save", "/s", "a"}, {"a"}, {}, "/s", false},
        {{"-o/s"}, {}, {}, "/s", false},
        {{"-qo", "/s", "a"}, {"a"}, {}, "/s", true},
        {{"-qo/s"}, {}, {}, "/s", true},
        {{"-qi", "list", "-ilist2"}, {}, {"list", "list2"}, std::nullopt, true},
        {{"--sav=/s", "--qui"}, {}, {}, "/s", true},  // unambiguous abbreviations
        {{"--save="}, {}, {}, "", false},
        {{"-", "", "a"}, {"-", "", "a"}, {}, std::nullopt, false},
        {{"a", "--", "-q", "--", "-o"}, {"a", "-q", "--", "-o"}, {}, std::nullopt, false},
        {{"-o", "-q"}, {}, {}, "-q", false},  // a value may start with a dash
    };
    for (const Case& c : cases) {
        std::string shown;
        // The quotes make empty arguments visible in a failure message.
        for (const std::string& argument : c.arguments) shown += "'" + argument + "' ";
        const ParseResult parsed = parseCommandLine(c.arguments);
        ASSERT_EQ(parsed.error, "") << shown;
        EXPECT_EQ(parsed.options.lines, c.lines) << shown;
        EXPECT_EQ(parsed.options.inputFiles, c.inputFiles) << shown;
        EXPECT_EQ(parsed.options.saveFolder, c.saveFolder) << shown;
        EXPECT_EQ(parsed.options.quiet, c.quiet) << shown;
    }
}

TEST(CliOptionsTest, BadCommandLinesAreNamed) {
    // A single dash starts a bundle of one-letter options, so "-main" fails at its first letter,
    // m, and "-qx" names only x. An unknown long option is named with its value, but an ambiguous
    // one without it: "--no-s=1" is reported as --no-s.
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1"}, "unknown option --bogus=1"},
        {{"a.jpg", "-x"}, "unknown option -x"},
        {{"-qx"}, "unknown option -x"},
        {{"-main"}, "unknown option -m"},
        {{"--main=yes"}, "option --main takes no value"},
        {{"--s"}, "option --s is ambiguous: --save --sorted --separate --strip-links"},
        {{"--no-s=1"}, "option --no-s is ambiguous: --no-sorted --no-strip-links"},
        {{"-i"}, "option -i needs a value"},
        {{"a.jpg", "-o"}, "option -o needs a value"},
        {{"-qo"}, "option -o needs a value"},
        {{"--save"}, "option --save needs a value"},
    };
    for (const auto& [args, error] : cases) {
        EXPECT_EQ(parseCommandLine(args).error, error) << args.back();
    }
}

// Under a Chinese locale the same, in Chinese, and what follows says where to look.
TEST(CliOptionsTest, BadCommandLinesAreNamedInTheLocalesLanguage) {
    const std::tuple<Args, std::string, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus", "未知选项 --bogus"},
        {{"--main=yes"}, "option --main takes no value", "选项 --main 不带值"},
        {{"--no-s=1"},
         "option --no-s is ambiguous: --no-sorted --no-strip-links",
         "选项 --no-s 不明确，可以是：--no-sorted --no-strip-links"},
        {{"-o"}, "option -o needs a value", "选项 -o 需要一个值"},
        {{"--parallel=0"},
         "option --parallel needs a whole number from 1 to 64, not '0'",
         "选项 --parallel 需要 1 到 64 之间的整数，而不是“0”"},
        {{"--wait", "x"},
         "option --wait needs seconds from 0 to 3600, not 'x'",
         "选项 --wait 需要 0 到 3600 之间的秒数，而不是“x”"},
    };
    for (const auto& [args, english, chinese] : cases) {
        EXPECT_EQ(parseCommandLine(args, Language::english).error, english);
        EXPECT_EQ(parseCommandLine(args, Language::chinese).error, chinese);
    }
    EXPECT_EQ(tryHelpText(Language::english), "Try 'lansong-cli --help'.");
    EXPECT_EQ(tryHelpText(Language::chinese), "运行“lansong-cli --help”查看用法。");
}

TEST(CliOptionsTest, RetriesWaitAndCookies) {
    const ParseResult parsed = parseCommandLine(
        {"--retries", "0", "--wait", "1.5", "--cookies", "/home/u/cookies.txt", "a.jpg"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.retries, 0);
    EXPECT_EQ(parsed.options.waitSeconds, 1.5);
    EXPECT_EQ(parsed.options.cookieFile, "/home/u/cookies.txt");
    EXPECT_EQ(parsed.options.lines, (Args{"a.jpg"}));

    // The later value wins even when abbreviated: --retries=10 and then --retr 3 give 3.
    const ParseResult joined =
        parseCommandLine({"--retries=10", "--wait=0.25", "--cookies=c.txt", "--retr", "3"});
    ASSERT_EQ(joined.error, "");
    EXPECT_EQ(joined.options.retries, 3);
    EXPECT_EQ(joined.options.waitSeconds, 0.25);
    EXPECT_EQ(joined.options.cookieFile, "c.txt");

    const ParseResult none = parseCommandLine({"a.jpg"});
    // These ask whether a value is present, not whether it is zero: "--retries 0" above sets the
    // optional, leaving the option out does not.
    EXPECT_FALSE(none.options.retries);
    EXPECT_FALSE(none.options.waitSeconds);
    EXPECT_FALSE(none.options.cookieFile);

    // The values lie outside the range or are not written as plain numbers. 99999999999 does not
    // fit a 32-bit int, and "1e3" is refused although 1000 would be in range. An empty value, as
    // in "--retries=", is a bad number, whereas "--wait" at the end has no value at all.
    const std::pair<Args, std::string> bad[] = {
        {{"--retries", "-1"}, "option --retries needs a whole number from 0 to 10, not '-1'"},
        {{"--retries", "11"}, "option --retries needs a whole number from 0 to 10, not '11'"},
        {{"--retries", "two"}, "option --retries needs a whole number from 0 to 10, not 'two'"},
        {{"--retries", "99999999999"},
         "option --retries needs a whole number from 0 to 10, not '99999999999'"},
        {{"--wait", "-2"}, "option --wait needs seconds from 0 to 3600, not '-2'"},
        {{"--wait", "1.2.3"}, "option --wait needs seconds from 0 to 3600, not '1.2.3'"},
        {{"--wait", "4000"}, "option --wait needs seconds from 0 to 3600, not '4000'"},
        {{"--wait", "nan"}, "option --wait needs seconds from 0 to 3600, not 'nan'"},
        {{"--wait"}, "option --wait needs a value"},
        {{"--cookies"}, "option --cookies needs a value"},
        {{"--retries="}, "option --retries needs a whole number from 0 to 10, not ''"},
        {{"--wait=1e3"}, "option --wait needs seconds from 0 to 3600, not '1e3'"},
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(parseCommandLine(args).error, error);
}

TEST(CliOptionsTest, EachParseStartsAfresh) {
    // An error in the middle of a bundle leaves getopt inside it; the next parse must not care.
    EXPECT_EQ(parseCommandLine({"-xq"}).error, "unknown option -x");
    const ParseResult parsed = parseCommandLine({"a", "-q"});
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.lines, Args{"a"});
    EXPECT_TRUE(parsed.options.quiet);
}

TEST(CliOptionsTest, HelpAndVersion) {
    // Help is also found at the end of a bundle, as version is by an unambiguous abbreviation.
    for (const char* help : {"--help", "-h", "-qh"}) {
        EXPECT_TRUE(parseCommandLine({help}).options.help) << help;
    }
    for (const char* version : {"--version", "-V", "--vers"}) {
        EXPECT_TRUE(parseCommandLine({version}).options.version) << version;
    }
}

TEST(CliOptionsTest, TheHelpNamesEveryOptionWithinEightyColumns) {
    const std::string usage = usageText();
    const std::string chinese = usageText(Language::chinese);
    for (const std::string& help : {usage, chinese}) {
        std::istringstream lines(help);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(displayWidth(line), 80) << line;
        }
    }
    // The same options in both, and every browser a login can be read from.
    const auto optionsOf = [](const std::string& help) {
        std::set<std::string> names;
        for (std::size_t at = help.find("--"); at != std::string::npos;
             at = help.find("--", at + 2)) {
            names.insert(help.substr(
                at, help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2) - at));
        }
        return names;
    };
    EXPECT_EQ(optionsOf(chinese), optionsOf(usage));
    EXPECT_NE(chinese.find("用法：lansong-cli [选项]... [地址]..."), std::string::npos) << chinese;
    for (const Browser browser : knownBrowsers()) {
        EXPECT_NE(usage.find(browserName(browser)), std::string::npos) << browserName(browser);
        EXPECT_NE(chinese.find(browserName(browser)), std::string::npos) << browserName(browser);
    }
    for (const char* shown :
         {"  -i FILE  ", "  -o, --save=DIR  ", "      --main, --no-main  ",
          "      --separate, --combined  ", "      --strip-links, --no-strip-links\n      ",
          "      --cookies=FILE  ", "      --wait=SECONDS  ", "      --retries=N  ",
          "  -q, --quiet  ", "  -h, --help  ", "  -V, --version  ", " (default 0)\n",
          " (default 2, 0 = never)\n"}) {
        EXPECT_NE(usage.find(shown), std::string::npos) << shown;
    }
}

TEST(CliOptionsTest, TheHelpSaysWhereTheProxyComesFromOnItsPlatform) {
    const std::string usage = usageText();
#ifdef _WIN32
    EXPECT_NE(usage.find("the system's proxy settings apply"), std::string::npos) << usage;
    EXPECT_NE(usage.find("are not read"), std::string::npos) << usage;
#else
    // Outside Windows the help must name the variables and say nothing of system settings.
    EXPECT_NE(usage.find("Proxies: the variables http_proxy, https_proxy, all_proxy and no_proxy"),
              std::string::npos)
        << usage;
    EXPECT_EQ(usage.find("system's proxy"), std::string::npos) << usage;
#endif
}

TEST(CliOptionsTest, NumbersInRange) {
    const std::tuple<const char*, bool, int> cases[] = {
        {"0", true, 0},   {"7", true, 7},
        {"10", true, 10}, {"11", false, 0},
        {"-1", false, 0}, {"+1", false, 0},
        {"", false, 0},   {"3x", false, 0},
        {" 3", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& [text, fine, expected] : cases) {
        // A value outside the range, to show that a refused text leaves the caller's number as it
        // was. Signs and leading spaces, which strtol would accept, are refused too.
        int number = -5;
        EXPECT_EQ(parseNumberInRange(text, 0, 10, number), fine) << text;
        EXPECT_EQ(number, fine ? expected : -5) << text;
    }
}

// The options after the flags: those on, then the package's kind.
std::string optionsAfter(const Args& flags) {
    // Gives a line such as "main other sorted | combined". A parse error is reported as a failure,
    // but the line is still built.
    const ParseResult parsed = parseCommandLine(flags);
    EXPECT_EQ(parsed.error, "");
    const JobOptions& o = parsed.options.job;
    std::string shown;
    // This order is the order of the words in the expected texts.
    for (const auto& [on, name] :
         {std::pair{o.mainPictures, "main"}, std::pair{o.detailPictures, "detail"},
          std::pair{o.otherPictures, "other"}, std::pair{o.sortedSaving, "sorted"},
          std::pair{o.package, "package"}, std::pair{o.stripLinks, "links"}}) {
        if (on) shown += std::string(shown.empty() ? "" : " ") + name;
    }
    return shown + (o.separatePackage ? " | separate" : " | combined");
}

// The same rules as the window's check boxes, in the order given.
TEST(CliOptionsTest, FlagsApplyInTheOrderGiven) {
    // Some switches pull others along. --no-detail and --no-sorted turn package off, --no-main
    // does not; --package turns detail on again but leaves sorted off. So "--no-detail --package"
    // ends with both on, and the other way round with both off. Turning sorted on again does not
    // bring package back, and a repeated switch does not toggle.
    const std::pair<Args, std::string> cases[] = {
        {{}, "main detail other sorted package links | combined"},
        {{"--main", "--detail", "--package"}, "main detail other sorted package links | combined"},
        {{"--no-main", "--no-main"}, "detail other sorted package links | combined"},
        {{"--no-detail", "--package"}, "main detail other sorted package | combined"},
        {{"--package", "--no-detail"}, "main other sorted | combined"},
        {{"--no-sorted", "--package"}, "main detail other package links | combined"},
        {{"--package", "--no-sorted"}, "main detail other links | combined"},
        {{"--no-sorted", "--sorted"}, "main detail other sorted links | combined"},
        {{"--no-detail", "--strip-links"}, "main other sorted links | combined"},
        {{"--no-strip-links"}, "main detail other sorted package | combined"},
        {{"--separate"}, "main detail other sorted package links | separate"},
        {{"--separate", "--no-package"}, "main detail other sorted links | separate"},
        {{"--separate", "--combined"}, "main detail other sorted package links | combined"},
    };
    for (const auto& [flags, expected] : cases) {
        // Stays empty for the first row, which has no flags and so shows the defaults.
        std::string shown;
        for (const std::string& flag : flags) shown += flag + ' ';
        EXPECT_EQ(optionsAfter(flags), expected) << shown;
    }
}

}  // namespace
}  // namespace lansong::cli
