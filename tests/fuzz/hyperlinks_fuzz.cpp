// The hyperlink removal against its rules run literally: split at "<a ", then remove each
// piece's tag from the whole text in turn, then every "</a>". The one pass may differ from that
// only where a removal joins a new tag (an "<a " still open before a removed tag), which the
// pass removes whatever the order of the tags.
#include <cstddef>
#include <cstdint>

#include "foundation/text.h"
#include "fuzz_support.h"
#include "package/hyperlink_removal.h"

namespace {

using lansong::Text;

Text removedOneAtATime(const Text& description) {
    Text text = description;
    const lansong::TextList pieces = lansong::splitText(description, "<a ");
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int close = lansong::findText(pieces[i], ">");
        const Text tag =
            "<a " + (close == -1 ? pieces[i] : lansong::leftText(pieces[i], close - 1)) + ">";
        text = lansong::removeText(text, tag);
    }
    return lansong::removeText(text, "</a>");
}

// Whether an "<a " follows another with no ">" between them, scanning by characters.
bool opensInsideAnOpenTag(const Text& text) {
    bool open = false;
    for (std::size_t p = 0; p < text.size(); p += lansong::characterLength(text, p)) {
        if (text.compare(p, 3, "<a ") == 0) {
            if (open) return true;
            open = true;
        } else if (text[p] == '>') {
            open = false;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The literal rules are quadratic: inputs stay small.
    if (size > 4096) return 0;
    const Text description = lansong::fuzz::textOf(data, size);
    const Text stripped = lansong::stripHyperlinks(description);
    FUZZ_CHECK(stripped.size() <= description.size());
    if (!opensInsideAnOpenTag(description)) {
        FUZZ_CHECK(stripped == removedOneAtATime(description));
    }
    // Nothing is left to remove that the text opened with.
    FUZZ_CHECK(lansong::stripHyperlinks(Text()) == Text());
    return 0;
}
