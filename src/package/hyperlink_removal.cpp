#include "package/hyperlink_removal.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace lansong {

// One pass over the text. A tag can only occur where "<a " starts a character, and it ends at
// the first ">" after that, so each ">" closes exactly one candidate: the latest "<a " still
// open (an earlier one would hold an "<a " and can't be a tag). A candidate that is a tag goes,
// which may leave an earlier "<a " open again: the tag that the removal joins is then caught at
// the next ">", as a later removal of the same tag would catch it.
Text stripHyperlinks(const Text& description) {
    const TextList pieces = splitText(description, "<a ");
    std::unordered_set<Text> tags;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Text& piece = pieces[i];
        const int close = findText(piece, ">");
        tags.insert("<a " + (close == -1 ? piece : leftText(piece, close - 1)) + ">");
    }
    if (tags.empty()) return removeText(description, "</a>");

    Text out;
    out.reserve(description.size());
    std::vector<std::size_t> open;  // where each "<a " not yet closed starts in `out`
    std::size_t p = 0;
    while (p < description.size()) {
        if (description.compare(p, 3, "<a ") == 0) {
            open.push_back(out.size());
            out += "<a ";
            p += 3;
        } else if (description[p] == '>') {
            out += '>';
            ++p;
            if (open.empty()) continue;
            const std::string_view candidate = std::string_view(out).substr(open.back());
            if (tags.find(Text(candidate)) != tags.end()) {
                out.resize(open.back());
                open.pop_back();
            } else {
                open.clear();
            }
        } else {
            const std::size_t width = characterLength(description, p);
            out.append(description, p, width);
            p += width;
        }
    }
    return removeText(out, "</a>");
}

void stripHyperlinks(MainWindowModel& model) {
    model.setText(Control::scratchBox, stripHyperlinks(model.text(Control::scratchBox)));
}

}  // namespace lansong
