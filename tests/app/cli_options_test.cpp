#include "app/cli/cli_options.h"

#include <gtest/gtest.h>

#include "support/model_snapshot.h"

#include <string>
#include <vector>

#include "model/main_window_model.h"

namespace lansong::cli {
namespace {

using testing::optionSummary;

using Args = std::vector<std::string>;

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
    ASSERT_EQ(o.clicks.size(), 2u);
    EXPECT_EQ(o.clicks[0].control, Control::mainImagesOption);
    EXPECT_FALSE(o.clicks[0].wanted);
    EXPECT_EQ(o.clicks[1].control, Control::separatePackageChoice);
}

TEST(CliOptionsTest, EverythingAfterADoubleDashIsALine) {
    const ParseResult parsed = parseCommandLine({"--", "--main", "-q", "-i"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.lines, (Args{"--main", "-q", "-i"}));
    EXPECT_TRUE(parsed.options.clicks.empty());
    EXPECT_FALSE(parsed.options.quiet);
}

TEST(CliOptionsTest, BadCommandLinesAreNamed) {
    const std::pair<Args, std::string> cases[] = {
        {{"--bogus"}, "unknown option --bogus"},       {{"a.jpg", "-x"}, "unknown option -x"},
        {{"--main=yes"}, "unknown option --main=yes"}, {{"-i"}, "option -i needs a value"},
        {{"a.jpg", "-o"}, "option -o needs a value"},  {{"--save"}, "option --save needs a value"},
    };
    for (const auto& [args, error] : cases) {
        EXPECT_EQ(parseCommandLine(args).error, error) << args.back();
    }
}

TEST(CliOptionsTest, RetriesWaitAndCookies) {
    const ParseResult parsed = parseCommandLine(
        {"--retries", "0", "--wait", "1.5", "--cookies", "/home/u/cookies.txt", "a.jpg"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.retries, 0);
    EXPECT_EQ(parsed.options.waitSeconds, 1.5);
    EXPECT_EQ(parsed.options.cookieFile, "/home/u/cookies.txt");
    EXPECT_EQ(parsed.options.lines, (Args{"a.jpg"}));

    const ParseResult none = parseCommandLine({"a.jpg"});
    EXPECT_FALSE(none.options.retries);
    EXPECT_FALSE(none.options.waitSeconds);
    EXPECT_FALSE(none.options.cookieFile);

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
    };
    for (const auto& [args, error] : bad) EXPECT_EQ(parseCommandLine(args).error, error);
}

TEST(CliOptionsTest, HelpAndVersion) {
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    EXPECT_TRUE(parseCommandLine({"-h"}).options.help);
    EXPECT_TRUE(parseCommandLine({"--version"}).options.version);
}

// The option section after the flags, in the form of the interlock suite.
std::string optionsAfter(const Args& flags) {
    const ParseResult parsed = parseCommandLine(flags);
    EXPECT_EQ(parsed.error, "");
    MainWindowModel model;
    applyClicks(model, parsed.options.clicks);
    return optionSummary(model);
}

TEST(CliOptionsTest, FlagsActAsClicksInTheOrderGiven) {
    const std::pair<Args, std::string> cases[] = {
        {{}, "main detail other sorted package links | combined"},
        {{"--main", "--detail", "--package"}, "main detail other sorted package links | combined"},
        {{"--no-main", "--no-main"}, "detail other sorted package links | combined"},
        {{"--no-detail", "--package"}, "main detail other sorted package | combined"},
        {{"--package", "--no-detail"}, "main other sorted | combined, disabled"},
        {{"--no-sorted", "--package"}, "main detail other package links | combined"},
        {{"--package", "--no-sorted"}, "main detail other links | combined, disabled"},
        {{"--no-sorted", "--sorted"}, "main detail other sorted links | combined, disabled"},
        {{"--no-detail", "--strip-links"}, "main other sorted links | combined, disabled"},
        {{"--no-strip-links"}, "main detail other sorted package | combined"},
        {{"--separate"}, "main detail other sorted package links | separate"},
        {{"--separate", "--no-package"}, "main detail other sorted links | separate, disabled"},
        {{"--separate", "--combined"}, "main detail other sorted package links | combined"},
    };
    for (const auto& [flags, expected] : cases) {
        std::string shown;
        for (const std::string& flag : flags) shown += flag + ' ';
        EXPECT_EQ(optionsAfter(flags), expected) << shown;
    }
}

}  // namespace
}  // namespace lansong::cli
