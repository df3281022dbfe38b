// The hyperlink removal against its rules run literally: split at "<a ", then remove each
// piece's tag from the whole text in turn, then every "</a>". The one pass may differ from that
// only where a removal joins a new tag, which the pass removes whatever the order of the tags:
// the literal run says when that happened.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/text.h"
#include "fuzz_support.h"
#include "package/hyperlink_removal.h"

namespace {

using lansong::Text;

// What would be a tag at each "<a " that starts a character: up to the first ">" after it.
std::vector<Text> candidates(const Text& text) {
    std::vector<Text> found;
    for (std::size_t p = 0; p < text.size(); p += lansong::characterLength(text, p)) {
        if (text.compare(p, 3, "<a ") != 0) continue;
        const int close = lansong::findText(text.substr(p + 3), ">");
        found.push_back(close == -1 ? text.substr(p)
                                    : text.substr(p, 3 + static_cast<std::size_t>(close)));
    }
    return found;
}

// The literal rules; `joined` tells whether a removal made or changed a candidate.
Text removedOneAtATime(const Text& description, bool& joined) {
    Text text = description;
    std::vector<Text> before = candidates(text);
    const lansong::TextList pieces = lansong::splitText(description, "<a ");
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int close = lansong::findText(pieces[i], ">");
        const Text tag =
            "<a " + (close == -1 ? pieces[i] : lansong::leftText(pieces[i], close - 1)) + ">";
        text = lansong::removeText(text, tag);
        std::vector<Text> expected;
        for (const Text& candidate : before) {
            if (candidate != tag) expected.push_back(candidate);
        }
        before = candidates(text);
        if (before != expected) joined = true;
    }
    return lansong::removeText(text, "</a>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The literal rules are quadratic: inputs stay small.
    if (size > 4096) return 0;
    const Text description = lansong::fuzz::textOf(data, size);
    const Text stripped = lansong::stripHyperlinks(description);
    FUZZ_CHECK(stripped.size() <= description.size());
    bool joined = false;
    const Text literal = removedOneAtATime(description, joined);
    if (!joined) FUZZ_CHECK(stripped == literal);
    return 0;
}
