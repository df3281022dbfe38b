// Removing link tags from a description (see hyperlink_removal.h).
#include "package/hyperlink_removal.h"

#include <deque>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lansong {
namespace {

// The tags of the input: each "<a " with its text up to the first ">" before the next "<a ",
// and a ">" added where there is none. Only asked about a candidate that a removal joined, so
// they are gathered only then; the others are tags of the input by how they were found.
class InputTags {
public:
    explicit InputTags(const Text& text) : text_(text) {}

    bool holds(std::string_view candidate) {
        if (!gathered_) gather();
        return tags_.find(candidate) != tags_.end();
    }

private:
    void gather() {
        gathered_ = true;
        const std::vector<std::string_view> pieces = splitTextInPlace(text_, "<a ");
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::string_view piece = pieces[i];
            const int close = findText(piece, ">");
            if (close != -1) {
                // It stands in the input as it is, from the "<a " before the piece.
                tags_.insert(
                    std::string_view(piece.data() - 3, 3 + static_cast<std::size_t>(close)));
            } else {
                unclosed_.push_back("<a " + Text(piece) + ">");
                tags_.insert(unclosed_.back());
            }
        }
    }

    const Text& text_;
    bool gathered_ = false;
    std::unordered_set<std::string_view> tags_;
    std::deque<Text> unclosed_;  // holds what tags_ sees of them
};

}  // namespace

// One pass over the text. A tag can only occur where "<a " starts a character, and it ends at
// the first ">" after that, so each ">" closes exactly one candidate: the latest "<a " still
// open (an earlier one would hold an "<a " and can't be a tag). A candidate that is a tag goes.
// The text kept so far is looked at, not the input, so a tag that a removal joins (an "<a "
// left open before it, or "<a" meeting the " " after it) is caught as well, as a later removal
// of the same tag would catch it.
Text stripHyperlinks(const Text& description) {
    if (findText(description, "<a ") == -1) return removeText(description, "</a>");

    InputTags tags(description);
    Text out;
    out.reserve(description.size());
    std::vector<bool> characterStart;  // for each byte of `out`
    characterStart.reserve(description.size());
    std::vector<std::size_t> open;  // where each "<a " not yet closed starts in `out`
    // What follows the latest removal in `out` is the input as it stands: a candidate that
    // starts there is a tag of the input.
    std::size_t inputFrom = 0;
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
            const std::size_t candidate = open.back();
            if (candidate >= inputFrom || tags.holds(std::string_view(out).substr(candidate))) {
                out.resize(candidate);
                characterStart.resize(candidate);
                open.pop_back();
                inputFrom = candidate;
            } else {
                open.clear();
            }
        }
    }
    return removeText(out, "</a>");
}

}  // namespace lansong
