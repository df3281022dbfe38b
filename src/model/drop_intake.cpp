#include "model/drop_intake.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "model/input_box_rules.h"
#include "model/window_helpers.h"

namespace lansong {

Text dropTextOf(const std::vector<Text>& paths) {
    if (paths.size() == 1) return paths.front();
    Text text;
    for (const Text& path : paths) text += path + "\r\n";
    return text;
}

void giveItemBoxFocus(MainWindowModel& model, ItemBoxFocus& focus) {
    if (focus.itemBoxHasFocus()) return;
    focus.focusItemBox();
    onItemBoxFocusIn(model);
}

void takeDroppedFiles(MainWindowModel& model, ItemBoxFocus& focus, const Text& dropText) {
    const Text suffix = rightText(dropText, 4);
    if (suffix == ".txt") {
        // A file of lines is platform text: UTF-8 becomes GBK, anything else stays as it is.
        model.setText(Control::itemUrlBox, textOfUtf8(textOfBytes(readFile(dropText))));
        giveItemBoxFocus(model, focus);
    } else if (suffix == ".csv") {
        giveItemBoxFocus(model, focus);
        if (!model.text(Control::itemUrlBox).empty())
            appendToBox(model, Control::itemUrlBox, "\r\n");
        appendToBox(model, Control::itemUrlBox, dropText);
    }
}

}  // namespace lansong
