#include "package/hyperlink_removal.h"

#include <unordered_set>
#include <vector>

namespace lansong {

// One pass over the text. A tag can only occur where "<a " starts a character, and it ends at
// the first ">" after that, so each ">" closes exactly one candidate: the latest "<a " still
// open (an earlier one would hold an "<a " and can't be a tag). A candidate that is a tag goes.
// The text kept so far is looked at, not the input, so a tag that a removal joins (an "<a "
// left open before it, or "<a" meeting the " " after it) is caught as well, as a later removal
// of the same tag would catch it.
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
    std::vector<bool> characterStart;  // for each byte of `out`
    characterStart.reserve(description.size());
    std::vector<std::size_t> open;  // where each "<a " not yet closed starts in `out`
    for (std::size_t p = 0; p < description.size();) {
        const std::size_t width = characterLength(description, p);
        out.append(description, p, width);
        characterStart.push_back(true);
        if (width == 2) characterStart.push_back(false);
        const char c = description[p];
        p += width;
        if (width != 1) continue;
        const std::size_t size = out.size();
        if (c == ' ' && size >= 3 && characterStart[size - 3] &&
            out.compare(size - 3, 3, "<a ") == 0) {
            open.push_back(size - 3);
        } else if (c == '>' && !open.empty()) {
            if (tags.find(out.substr(open.back())) != tags.end()) {
                out.resize(open.back());
                characterStart.resize(open.back());
                open.pop_back();
            } else {
                open.clear();
            }
        }
    }
    return removeText(out, "</a>");
}

}  // namespace lansong
