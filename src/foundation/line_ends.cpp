// Splitting lists at any of the three line ends (see line_ends.h).
#include "foundation/line_ends.h"

namespace lansong {

Text withCrLfLineEnds(const Text& text) {
    Text out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace lansong
