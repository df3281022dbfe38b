#include "package/hyperlink_removal.h"

#include <map>

namespace lansong {

Text stripHyperlinks(const Text& description) {
    Text text = description;
    const TextList pieces = splitText(description, "<a ");
    // Removing a tag again is a no-op unless the text changed since, so repeated tags (the
    // same link around many pictures) cost one pass.
    std::map<Text, int> removedAtVersion;
    int version = 0;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Text& piece = pieces[i];
        const int close = findText(piece, ">");
        const Text tag = "<a " + (close == -1 ? piece : leftText(piece, close - 1)) + ">";
        const auto known = removedAtVersion.find(tag);
        if (known != removedAtVersion.end() && known->second == version) continue;
        const std::size_t before = text.size();
        text = removeText(text, tag);
        if (text.size() != before) ++version;
        removedAtVersion[tag] = version;
    }
    return removeText(text, "</a>");
}

void stripHyperlinks(MainWindowModel& model) {
    model.setText(Control::scratchBox, stripHyperlinks(model.text(Control::scratchBox)));
}

}  // namespace lansong
