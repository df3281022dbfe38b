// Steps every line's worker shares (see line_steps.h).
#include "jobs/line_steps.h"

#include "foundation/edge_encoding.h"

namespace lansong {

bool endsInBackslash(const Text& text) {
    bool last = false;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        // Only lead bytes are compared, so 9C 5C gives false.
        last = text[at] == '\\';
    }
    return last;
}

}  // namespace lansong
