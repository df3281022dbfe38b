// Case folding, comparing and finding for ASCII letters alone (see ascii_case.h).
#include "foundation/ascii_case.h"

namespace lansong {
namespace {

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string loweredAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowered(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) return false;
    }
    return true;
}

std::size_t findIgnoringCase(std::string_view text, std::string_view lowerNeedle,
                             std::size_t from) {
    if (lowerNeedle.empty()) return from <= text.size() ? from : std::string_view::npos;
    for (std::size_t at = from; at + lowerNeedle.size() <= text.size(); ++at) {
        if (lowered(text[at]) != lowerNeedle[0]) continue;
        std::size_t i = 1;
        while (i < lowerNeedle.size() && lowered(text[at + i]) == lowerNeedle[i]) ++i;
        if (i == lowerNeedle.size()) return at;
    }
    return std::string_view::npos;
}

}  // namespace lansong
