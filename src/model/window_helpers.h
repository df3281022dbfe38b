// The helpers through which the logic touches the window.
#pragma once

#include "foundation/text.h"
#include "model/control.h"
#include "model/host.h"
#include "model/main_window_model.h"

namespace lansong {

// Inserts `text` at the end of a multi-line box; callers add their own CR LF.
inline void appendToBox(MainWindowModel& model, Control box, const Text& text) {
    model.appendText(box, text);
}

// The message box's title when none is given: "信息：".
const Text& defaultMessageTitle();

void showMessage(Host& host, const Text& message);
void showMessage(Host& host, const Text& message, const Text& title);

}  // namespace lansong
