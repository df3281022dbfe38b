// The option check boxes follow the rules of the options (consequencesOf, jobs/job_options.h):
// a box's new state checks or unchecks the boxes of what follows from it, and the two package
// choices are offered only while the package box is checked. Each handler runs after the clicked
// box has taken its new state and looks only at that state; a box changed by a handler does not
// run its own handler.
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
