// Character starts in GBK told by the run of high bytes before a candidate (see text_scan.h).
#include "foundation/text_scan.h"

#include <cstring>
#include <string_view>

namespace lansong::detail {
namespace {

// memmem where the C library has it (glibc's is the fastest search there); the standard
// library's search elsewhere.
const char* findBytes(std::string_view haystack, std::string_view needle) {
#ifdef _WIN32
    const std::size_t at = haystack.find(needle);
    return at == std::string_view::npos ? nullptr : haystack.data() + at;
#else
    return static_cast<const char*>(
        memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
#endif
}

}  // namespace

bool CharacterScanner::isCharacterStart(std::size_t position) {
    std::size_t k = position;
    while (k > knownStart_ && static_cast<unsigned char>(text_[k - 1]) >= 0x80) --k;
    const bool start = (position - k) % 2 == 0;
    // When `position` is not a start it is the second byte of a character, so the next one is.
    knownStart_ = start ? position : position + 1;
    return start;
}

std::size_t CharacterScanner::find(std::string_view needle, std::size_t from) {
    knownStart_ = from;
    std::size_t pos = from;
    while (pos <= text_.size() && text_.size() - pos >= needle.size()) {
        const char* hit = findBytes(text_.substr(pos), needle);
        if (hit == nullptr) return std::string_view::npos;
        const std::size_t candidate = static_cast<std::size_t>(hit - text_.data());
        if (isCharacterStart(candidate)) {
            // A lead byte that ends the text is half a character: the scan stops there.
            const bool halfCharacter = candidate + 1 == text_.size() &&
                                       static_cast<unsigned char>(text_[candidate]) >= 0x80;
            return halfCharacter ? std::string_view::npos : candidate;
        }
        pos = candidate + 1;
    }
    return std::string_view::npos;
}

}  // namespace lansong::detail
