// What itemUrlBox does with the focus and a double click: the placeholder comes and goes, and
// blank lines between addresses are tidied away when the user leaves the box.
#pragma once

#include "model/main_window_model.h"

namespace lansong {

// Empties the box when it shows the placeholder; any other text stays.
void onItemBoxFocusIn(MainWindowModel& model);
// An empty box shows the placeholder again; otherwise runs of blank lines collapse.
void onItemBoxFocusOut(MainWindowModel& model);
// Clears the box, whatever it holds.
void onItemBoxDoubleClick(MainWindowModel& model);

// Each pass replaces every CR LF CR LF by CR LF; it stops when none is left or after 99 passes.
inline constexpr int kBlankLinePasses = 99;

}  // namespace lansong
