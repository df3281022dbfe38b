// The input box's placeholder and tidying (see input_box_rules.h).
#include "model/input_box_rules.h"

#include "model/initial_texts.h"

namespace lansong {

void onItemBoxFocusIn(MainWindowModel& model) {
    if (model.text(Control::itemUrlBox) == placeholderText()) {
        model.setText(Control::itemUrlBox, Text());
    }
}

void onItemBoxFocusOut(MainWindowModel& model) {
    Text text = model.text(Control::itemUrlBox);
    if (text.empty()) {
        model.setText(Control::itemUrlBox, placeholderText());
        return;
    }
    // Every pass writes the box, even one that changes nothing, as the box did.
    for (int pass = 0; pass < kBlankLinePasses; ++pass) {
        text = replaceText(text, "\r\n\r\n", "\r\n");
        model.setText(Control::itemUrlBox, text);
        if (findText(text, "\r\n\r\n") == -1) break;
    }
}

void onItemBoxDoubleClick(MainWindowModel& model) {
    model.setText(Control::itemUrlBox, Text());
}

}  // namespace lansong
