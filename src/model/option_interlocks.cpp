/*
 * Carries the effects of a click on one option over to the options that depend on it.
 * clickCheckBox flips the box first and then calls its handler, which reads the new state from the
 * model. Each setter is a separate change, so listeners can see the states in between.
 */
#include "model/option_interlocks.h"

namespace lansong {
namespace {

// Leaves the checked states alone, so the earlier choice shows again once the buttons are enabled.
void disablePackageChoices(MainWindowModel& model) {
    model.setEnabled(Control::separatePackageChoice, false);
    model.setEnabled(Control::combinedPackageChoice, false);
}

}  // namespace

void onSortedSaveClicked(MainWindowModel& model) {
    // Ticking restores nothing: a package export cleared by unticking stays off.
    if (model.checked(Control::sortedSaveOption)) return;
    model.setChecked(Control::packageExportOption, false);
    disablePackageChoices(model);
}

void onPackageExportClicked(MainWindowModel& model) {
    if (!model.checked(Control::packageExportOption)) {
        disablePackageChoices(model);
        return;
    }
    // Set directly, without onDetailImagesClicked, which would return at once for a ticked box.
    model.setChecked(Control::detailImagesOption, true);
    model.setEnabled(Control::separatePackageChoice, true);
    model.setEnabled(Control::combinedPackageChoice, true);
}

void onDetailImagesClicked(MainWindowModel& model) {
    if (model.checked(Control::detailImagesOption)) return;
    model.setChecked(Control::packageExportOption, false);
    disablePackageChoices(model);
    model.setChecked(Control::stripLinksOption, false);
}

void clickCheckBox(MainWindowModel& model, Control checkBox) {
    model.setChecked(checkBox, !model.checked(checkBox));
    switch (checkBox) {
        case Control::sortedSaveOption:
            onSortedSaveClicked(model);
            break;
        case Control::packageExportOption:
            onPackageExportClicked(model);
            break;
        case Control::detailImagesOption:
            onDetailImagesClicked(model);
            break;
        default:
            break;
    }
}

void selectPackageChoice(MainWindowModel& model, Control choice) {
    // Any control other than separatePackageChoice selects the combined package.
    const bool separate = choice == Control::separatePackageChoice;
    model.setChecked(Control::separatePackageChoice, separate);
    model.setChecked(Control::combinedPackageChoice, !separate);
}

}  // namespace lansong
