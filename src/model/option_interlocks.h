// The option check boxes keep the data package options consistent with the picture options.
// Each handler runs after the clicked box has taken its new state and looks only at that state;
// a box changed by a handler does not run its own handler.
#pragma once

#include "model/control.h"
#include "model/main_window_model.h"

namespace lansong {

void onSortedSaveClicked(MainWindowModel& model);
void onPackageExportClicked(MainWindowModel& model);
void onDetailImagesClicked(MainWindowModel& model);

// A user's click on a check box: toggles it, then runs its handler if it has one.
void clickCheckBox(MainWindowModel& model, Control checkBox);
// A user's click on one of the two package radio buttons.
void selectPackageChoice(MainWindowModel& model, Control choice);

}  // namespace lansong
