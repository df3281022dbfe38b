#include "model/option_interlocks.h"

#include <gtest/gtest.h>

#include "support/model_snapshot.h"

#include <string>
#include <utility>
#include <vector>

#include "jobs/job_options.h"
#include "model/main_window_model.h"
#include "model/window_job.h"

namespace lansong {
namespace {

using testing::optionSummary;

struct ClickCase {
    const char* what;
    // Order and repeats count: the same box twice unchecks and re-checks it, and an empty list
    // tests the opening state.
    std::vector<Control> clicks;  // check boxes are toggled, package choices selected
    // The checked boxes in a fixed order, then the selected package choice, with ", disabled" when
    // the choices are off. It is compared whole, so a change to a box the row is not about fails
    // too.
    const char* expected;
};

class OptionInterlocksTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(OptionInterlocksTest, ClicksInOrderLeaveTheOptions) {
    const ClickCase& c = GetParam();
    MainWindowModel model;
    for (Control control : c.clicks) {
        if (control == Control::separatePackageChoice ||
            control == Control::combinedPackageChoice) {
            selectPackageChoice(model, control);
        } else {
            clickCheckBox(model, control);
        }
    }
    EXPECT_EQ(optionSummary(model), c.expected) << c.what;
}

constexpr Control kMain = Control::mainImagesOption;
constexpr Control kDetail = Control::detailImagesOption;
constexpr Control kOther = Control::otherImagesOption;
constexpr Control kSorted = Control::sortedSaveOption;
constexpr Control kPackage = Control::packageExportOption;
constexpr Control kLinks = Control::stripLinksOption;
constexpr Control kSeparate = Control::separatePackageChoice;
constexpr Control kCombined = Control::combinedPackageChoice;

// For {kDetail, kPackage} the first click unchecks detail, which takes package and links off and
// disables the choices. The second checks package, which brings detail back and enables the
// choices, while links stays off.
const ClickCase kClickCases[] = {
    {"as the window opens", {}, "main detail other sorted package links | combined"},

    {"unchecking detail takes the package and link removal with it",
     {kDetail},
     "main other sorted | combined, disabled"},
    {"re-checking detail re-checks nothing",
     {kDetail, kDetail},
     "main detail other sorted | combined, disabled"},
    {"checking the package checks detail and enables the choices, not link removal",
     {kDetail, kPackage},
     "main detail other sorted package | combined"},
    {"checking the package leaves sorted unchecked",
     {kSorted, kDetail, kPackage},
     "main detail other package | combined"},

    {"unchecking sorted unchecks the package",
     {kSorted},
     "main detail other links | combined, disabled"},
    {"re-checking sorted leaves the package unchecked",
     {kSorted, kSorted},
     "main detail other sorted links | combined, disabled"},
    {"the package can be on while sorted is off",
     {kSorted, kPackage},
     "main detail other package links | combined"},

    {"unchecking the package disables the choices and nothing else",
     {kPackage},
     "main detail other sorted links | combined, disabled"},
    {"re-checking the package enables them again",
     {kPackage, kPackage},
     "main detail other sorted package links | combined"},

    {"link removal has no handler", {kLinks}, "main detail other sorted package | combined"},
    {"link removal can be on without detail or package",
     {kDetail, kLinks},
     "main other sorted links | combined, disabled"},
    {"main and other have no handler", {kMain, kOther}, "detail sorted package links | combined"},
    {"no picture kind at all", {kMain, kOther, kDetail}, "sorted | combined, disabled"},

    {"selecting separate", {kSeparate}, "main detail other sorted package links | separate"},
    {"a selection is kept while the choices are disabled",
     {kSeparate, kDetail},
     "main other sorted | separate, disabled"},
    {"and after they are enabled again",
     {kSeparate, kDetail, kPackage},
     "main detail other sorted package | separate"},
    {"disabled by sorted, enabled by the package",
     {kSeparate, kSorted, kPackage},
     "main detail other package links | separate"},
    {"selecting combined again",
     {kSeparate, kCombined},
     "main detail other sorted package links | combined"},
};

// Each row becomes a test of its own, named by its index, so inserting a row renumbers those after
// it; the text in what identifies a failing one.
INSTANTIATE_TEST_SUITE_P(Sequences, OptionInterlocksTest, ::testing::ValuesIn(kClickCases));

// The boxes and lansong-cli's flags follow the same rules: every run of three clicks leaves the
// boxes showing what the same flags in the same order give.
TEST(OptionInterlocksTest, BoxesFollowTheRulesOfTheFlags) {
    const std::pair<Control, OptionFlag> boxes[] = {
        {kMain, OptionFlag::main},       {kDetail, OptionFlag::detail},
        {kOther, OptionFlag::other},     {kSorted, OptionFlag::sorted},
        {kPackage, OptionFlag::package}, {kLinks, OptionFlag::stripLinks},
    };
    for (const auto& first : boxes) {
        for (const auto& second : boxes) {
            for (const auto& third : boxes) {
                MainWindowModel model;
                JobOptions flags;
                for (const auto& [box, flag] : {first, second, third}) {
                    clickCheckBox(model, box);
                    setOption(flags, flag, model.checked(box));
                }
                EXPECT_EQ(optionsOfBoxes(model), flags)
                    << static_cast<int>(first.second) << ' ' << static_cast<int>(second.second)
                    << ' ' << static_cast<int>(third.second);
            }
        }
    }
}

TEST(OptionInterlocksHandlersTest, HandlersLookOnlyAtTheNewStateOfTheirBox) {
    // A handler runs after its box took the new state; run alone, it must act on that state and
    // not toggle anything itself.
    MainWindowModel model;
    // Link removal is left checked while the rest of the package side is already off, so its
    // absence from the first summary is the detail handler's doing.
    model.setChecked(Control::packageExportOption, false);
    model.setChecked(Control::detailImagesOption, false);
    model.setEnabled(Control::separatePackageChoice, false);
    model.setEnabled(Control::combinedPackageChoice, false);

    onDetailImagesClicked(model);  // detail is unchecked: the package side goes off
    EXPECT_EQ(optionSummary(model), "main other sorted | combined, disabled");
    onSortedSaveClicked(model);  // sorted is checked: nothing
    EXPECT_EQ(optionSummary(model), "main other sorted | combined, disabled");

    // Detail is still unchecked here, so its return in the summary comes from the package handler.
    model.setChecked(Control::packageExportOption, true);
    onPackageExportClicked(model);
    EXPECT_EQ(optionSummary(model), "main detail other sorted package | combined");
}

}  // namespace
}  // namespace lansong
