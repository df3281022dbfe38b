// The options one flag at a time, as lansong-cli sets them: the same rules the window's check
// boxes follow, in the order given.
#include "jobs/job_options.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace lansong {
namespace {

// The flags are a list and not a set, because their order and repeats change the outcome.
struct FlagsCase {
    const char* what;
    std::vector<std::pair<OptionFlag, bool>> flags;
    JobOptions expected;
};

// Builds an expected value from the defaults, so that a case names only the fields that differ. It
// takes a plain function pointer, so the lambdas passed in can't capture anything.
JobOptions with(void (*change)(JobOptions&)) {
    JobOptions options;
    change(options);
    return options;
}

class JobOptionsTest : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(JobOptionsTest, FlagsApplyInTheirOrder) {
    JobOptions options;
    for (const auto& [flag, wanted] : GetParam().flags) setOption(options, flag, wanted);
    EXPECT_EQ(options, GetParam().expected);
}

using F = OptionFlag;

// Setting a flag can move others. Turning detail off also drops package and stripLinks; turning
// package on brings detail back but not stripLinks, so only that one differs in the third case.
const FlagsCase kCases[] = {
    {"none: everything on, combined", {}, JobOptions{}},
    {"no sorted saving drops the package", {{F::sorted, false}}, with([](JobOptions& o) {
         o.sortedSaving = false;
         o.package = false;
     })},
    {"a package turns the description pictures on",
     {{F::detail, false}, {F::package, true}},
     with([](JobOptions& o) { o.stripLinks = false; })},
    {"no detail pictures drops the package and link stripping",
     {{F::detail, false}},
     with([](JobOptions& o) {
         o.detailPictures = false;
         o.package = false;
         o.stripLinks = false;
     })},
    {"a flag already so changes nothing else",
     {{F::detail, false}, {F::stripLinks, true}, {F::detail, false}},
     with([](JobOptions& o) {
         // The second detail=false finds the flag already off and does nothing, so the stripLinks
         // set in between survives.
         o.detailPictures = false;
         o.package = false;
     })},
    {"separate, then combined again", {{F::separate, true}, {F::separate, false}}, JobOptions{}},
    {"the picture kinds alone", {{F::main, false}, {F::other, false}}, with([](JobOptions& o) {
         o.mainPictures = false;
         o.otherPictures = false;
     })},
};

INSTANTIATE_TEST_SUITE_P(Flags, JobOptionsTest, ::testing::ValuesIn(kCases));

struct RuleCase {
    OptionFlag flag;
    bool state;
    std::vector<std::pair<OptionFlag, bool>> follow;
};

// Every flag in both states: what follows, in order.
TEST(JobOptions, TheRulesOfEachFlag) {
    const RuleCase cases[] = {
        {F::main, true, {}},
        {F::main, false, {}},
        {F::detail, true, {}},
        {F::detail, false, {{F::package, false}, {F::stripLinks, false}}},
        {F::other, true, {}},
        {F::other, false, {}},
        {F::sorted, true, {}},
        {F::sorted, false, {{F::package, false}}},
        {F::package, true, {{F::detail, true}}},
        {F::package, false, {}},
        {F::separate, true, {}},
        {F::separate, false, {}},
        {F::stripLinks, true, {}},
        {F::stripLinks, false, {}},
        {F::video, true, {}},
        {F::video, false, {}},
    };
    for (const RuleCase& c : cases) {
        std::vector<std::pair<OptionFlag, bool>> follow;
        for (const OptionConsequence& consequence : consequencesOf(c.flag, c.state)) {
            follow.emplace_back(consequence.flag, consequence.state);
        }
        EXPECT_EQ(follow, c.follow) << static_cast<int>(c.flag) << ' ' << c.state;
    }
}

// Both answers depend on the package flag as well as on separate: separate chooses which of them
// holds, and without a package neither does, though separate is still set. Pictures are untouched
// by this.
TEST(JobOptions, ThePackageKindNeedsThePackage) {
    JobOptions options;
    EXPECT_TRUE(options.combinedPackage());
    setOption(options, OptionFlag::separate, true);
    EXPECT_TRUE(options.separatePackages());
    EXPECT_FALSE(options.combinedPackage());
    setOption(options, OptionFlag::package, false);
    EXPECT_FALSE(options.separatePackages());
    EXPECT_FALSE(options.combinedPackage());
    EXPECT_TRUE(options.anyPictures());
}

}  // namespace
}  // namespace lansong
