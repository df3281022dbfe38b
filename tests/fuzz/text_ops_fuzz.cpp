// The Text operations against a plain scan written from their rules: a comparison is tried at
// each character start (a byte 0x80 or above starts a two-byte character), never in the second
// byte of one, and a scan stops at a byte 0x80 or above that is the last byte.
#include <cstddef>
#include <cstdint>

#include "foundation/text.h"
#include "fuzz_support.h"

namespace lansong::fuzz {
namespace {

bool high(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalAt(const Text& text, std::size_t p, const Text& needle, bool caseSensitive) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        const char a = text[p + i];
        const char b = needle[i];
        if (caseSensitive ? a != b : lower(a) != lower(b)) return false;
    }
    return true;
}

// Where the scan may try a comparison at p: p is inside the text, not a half character at its
// end, and the needle fits.
bool comparable(const Text& text, std::size_t p, const Text& needle) {
    if (p >= text.size()) return false;
    if (high(text[p]) && p + 1 == text.size()) return false;
    return text.size() - p >= needle.size();
}

std::size_t step(const Text& text, std::size_t p) {
    return high(text[p]) && p + 1 < text.size() ? 2 : 1;
}

// The first occurrence at or after `from` (taken as a character start), or npos.
std::size_t plainFind(const Text& text, const Text& needle, std::size_t from,
                      bool caseSensitive = true) {
    for (std::size_t p = from; comparable(text, p, needle); p += step(text, p)) {
        if (equalAt(text, p, needle, caseSensitive)) return p;
    }
    return Text::npos;
}

int plainFindText(const Text& text, const Text& needle) {
    if (needle.empty()) return text.empty() ? -1 : 1;
    const std::size_t at = plainFind(text, needle, 0);
    return at == Text::npos ? -1 : static_cast<int>(at) + 1;
}

TextList plainSplit(const Text& text, const Text& separator) {
    TextList pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) return {text};
    std::size_t start = 0;
    for (std::size_t at = plainFind(text, separator, 0); at != Text::npos;
         at = plainFind(text, separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

Text plainReplace(const Text& text, const Text& needle, const Text& replacement,
                  bool caseSensitive) {
    if (text.empty() || needle.empty()) return text;
    Text out;
    std::size_t p = 0;
    while (comparable(text, p, needle)) {
        if (equalAt(text, p, needle, caseSensitive)) {
            out += replacement;
            p += needle.size();
        } else {
            out.append(text, p, step(text, p));
            p += step(text, p);
        }
    }
    if (p < text.size()) out.append(text, p, Text::npos);
    return out;
}

Text plainBetween(const Text& text, const Text& start, const Text& end) {
    if (start.empty()) return Text();
    const std::size_t at = plainFind(text, start, 0);
    if (at == Text::npos) return Text();
    const std::size_t from = at + start.size();
    std::size_t cut = text.size();
    for (const Text* marker : {&end, &start}) {
        if (marker->empty()) continue;
        const std::size_t found = plainFind(text, *marker, from);
        if (found != Text::npos && found < cut) cut = found;
    }
    return text.substr(from, cut - from);
}

Text plainUpper(const Text& text) {
    Text out = text;
    for (std::size_t p = 0; p < out.size(); p += step(out, p)) {
        if (out[p] >= 'a' && out[p] <= 'z') out[p] = static_cast<char>(out[p] - 'a' + 'A');
    }
    return out;
}

}  // namespace
}  // namespace lansong::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    using namespace lansong::fuzz;
    const auto [text, needle, replacement] = partsOf<3>(data, size);

    FUZZ_CHECK(findText(text, needle) == plainFindText(text, needle));
    FUZZ_CHECK(splitText(text, needle) == plainSplit(text, needle));
    FUZZ_CHECK(replaceText(text, needle, replacement) ==
               plainReplace(text, needle, replacement, true));
    FUZZ_CHECK(replaceText(text, needle, replacement, false) ==
               plainReplace(text, needle, replacement, false));
    FUZZ_CHECK(removeText(text, needle) == plainReplace(text, needle, Text(), true));
    FUZZ_CHECK(textBetween(text, needle, replacement) == plainBetween(text, needle, replacement));
    FUZZ_CHECK(upperText(text) == plainUpper(text));
    const Text trimmed = trimText(text);
    FUZZ_CHECK(trimmed.size() <= text.size());
    FUZZ_CHECK(text.find(trimmed) != Text::npos);
    return 0;
}
