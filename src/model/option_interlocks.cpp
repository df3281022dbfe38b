// The option boxes over the options' rules (see option_interlocks.h).
#include "model/option_interlocks.h"

#include <optional>

#include "jobs/job_options.h"

namespace lansong {
namespace {

struct OptionBox {
    Control box;
    OptionFlag flag;
};

constexpr OptionBox kOptionBoxes[] = {
    {Control::mainImagesOption, OptionFlag::main},
    {Control::detailImagesOption, OptionFlag::detail},
    {Control::otherImagesOption, OptionFlag::other},
    {Control::sortedSaveOption, OptionFlag::sorted},
    {Control::packageExportOption, OptionFlag::package},
    {Control::stripLinksOption, OptionFlag::stripLinks},
};

std::optional<OptionFlag> flagOf(Control box) {
    for (const OptionBox& known : kOptionBoxes) {
        if (known.box == box) return known.flag;
    }
    return std::nullopt;
}

std::optional<Control> boxOf(OptionFlag flag) {
    for (const OptionBox& known : kOptionBoxes) {
        if (known.flag == flag) return known.box;
    }
    return std::nullopt;
}

// The box of `flag` has taken its new state: the boxes of what follows take theirs, and the
// package choices are enabled or disabled with the package when it moved.
void followRules(MainWindowModel& model, OptionFlag flag) {
    bool packageMoved = flag == OptionFlag::package;
    for (const OptionConsequence& consequence : consequencesOf(flag, model.checked(*boxOf(flag)))) {
        if (const std::optional<Control> box = boxOf(consequence.flag)) {
            model.setChecked(*box, consequence.state);
        }
        packageMoved = packageMoved || consequence.flag == OptionFlag::package;
    }
    if (!packageMoved) return;
    const bool offered = model.checked(Control::packageExportOption);
    model.setEnabled(Control::separatePackageChoice, offered);
    model.setEnabled(Control::combinedPackageChoice, offered);
}

}  // namespace

void onSortedSaveClicked(MainWindowModel& model) {
    followRules(model, OptionFlag::sorted);
}

void onPackageExportClicked(MainWindowModel& model) {
    followRules(model, OptionFlag::package);
}

void onDetailImagesClicked(MainWindowModel& model) {
    followRules(model, OptionFlag::detail);
}

void clickCheckBox(MainWindowModel& model, Control checkBox) {
    model.setChecked(checkBox, !model.checked(checkBox));
    if (const std::optional<OptionFlag> flag = flagOf(checkBox)) followRules(model, *flag);
}

void selectPackageChoice(MainWindowModel& model, Control choice) {
    // Any control other than separatePackageChoice selects the combined package.
    const bool separate = choice == Control::separatePackageChoice;
    model.setChecked(Control::separatePackageChoice, separate);
    model.setChecked(Control::combinedPackageChoice, !separate);
}

}  // namespace lansong
