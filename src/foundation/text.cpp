// The Text operations, moving by characters (see text.h).
#include "foundation/text.h"

#include <algorithm>

#include "foundation/text_scan.h"

namespace lansong {
namespace {

constexpr unsigned char kHighByte = 0x80;

bool isHigh(char c) {
    return static_cast<unsigned char>(c) >= kHighByte;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    }
    return true;
}

// The case-insensitive form is rare and used with short needles: a plain character scan.
Text replaceIgnoringCase(const Text& text, const Text& needle, const Text& replacement) {
    Text out;
    out.reserve(text.size());
    std::size_t p = 0;
    while (p < text.size()) {
        // Half a character at the end stops the scan, as in the case-sensitive form.
        if (isHigh(text[p]) && p + 1 == text.size()) break;
        if (text.size() - p >= needle.size() &&
            equalIgnoringAsciiCase(text.data() + p, needle.data(), needle.size())) {
            out += replacement;
            p += needle.size();
            continue;
        }
        if (text.size() - p < needle.size()) break;
        const std::size_t width = characterLength(text, p);
        out.append(text, p, width);
        p += width;
    }
    out.append(text, p, Text::npos);
    return out;
}

}  // namespace

int findText(std::string_view haystack, const Text& needle) {
    if (needle.empty()) return haystack.empty() ? -1 : 1;
    detail::CharacterScanner scanner(haystack);
    const std::size_t at = scanner.find(needle, 0);
    return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
}

std::vector<std::string_view> splitTextInPlace(std::string_view text, const Text& separator) {
    std::vector<std::string_view> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    detail::CharacterScanner scanner(text);
    std::size_t pieceStart = 0;
    for (;;) {
        const std::size_t at = scanner.find(separator, pieceStart);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(pieceStart, at - pieceStart));
        pieceStart = at + separator.size();
    }
    if (pieceStart < text.size()) pieces.push_back(text.substr(pieceStart));
    return pieces;
}

TextList splitText(const Text& text, const Text& separator) {
    const std::vector<std::string_view> views = splitTextInPlace(text, separator);
    return TextList(views.begin(), views.end());
}

Text replaceText(const Text& text, const Text& needle, const Text& replacement,
                 bool caseSensitive) {
    if (text.empty() || needle.empty()) return text;
    if (!caseSensitive) return replaceIgnoringCase(text, needle, replacement);
    detail::CharacterScanner scanner(text);
    Text out;
    std::size_t copied = 0;
    for (;;) {
        const std::size_t at = scanner.find(needle, copied);
        if (at == std::string_view::npos) break;
        if (out.empty()) out.reserve(text.size());
        out.append(text, copied, at - copied);
        out += replacement;
        copied = at + needle.size();
    }
    if (copied == 0) return text;
    out.append(text, copied, Text::npos);
    return out;
}

void replaceCharacterInPlace(Text& text, char needle, char replacement) {
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        if (text[at] == needle) text[at] = replacement;
    }
}

Text removeText(const Text& text, const Text& needle, bool caseSensitive) {
    return replaceText(text, needle, Text(), caseSensitive);
}

Text leftText(const Text& text, int n) {
    if (n <= 0) return Text();
    return text.substr(0, static_cast<std::size_t>(n));
}

Text rightText(const Text& text, int n) {
    if (n <= 0) return Text();
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(n));
    return text.substr(text.size() - count);
}

Text midText(const Text& text, int start, int n) {
    if (start < 1 || static_cast<std::size_t>(start) > text.size() || n <= 0) return Text();
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

int textLength(const Text& text) {
    return static_cast<int>(text.size());
}

Text upperText(const Text& text) {
    Text out = text;
    for (std::size_t p = 0; p < out.size(); ++p) {
        if (isHigh(out[p])) {
            ++p;  // never touch the second byte of a character
        } else if (out[p] >= 'a' && out[p] <= 'z') {
            out[p] = static_cast<char>(out[p] - 'a' + 'A');
        }
    }
    return out;
}

namespace {

constexpr char kFullWidthSpace[] = "\xA1\xA1";

// Width of the blank character (space or full-width space) at `p`, 0 when it is none.
std::size_t blankWidthAt(const Text& text, std::size_t p) {
    if (text[p] == ' ') return 1;
    if (p + 1 < text.size() && text.compare(p, 2, kFullWidthSpace) == 0) return 2;
    return 0;
}

}  // namespace

Text trimText(const Text& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t width = blankWidthAt(text, begin);
        if (width == 0) break;
        begin += width;
    }
    // The back is cut at the last non-blank character, found by scanning forward so that a
    // full-width space is only recognised at a character start.
    std::size_t end = begin;
    std::size_t p = begin;
    while (p < text.size()) {
        const std::size_t width = blankWidthAt(text, p);
        if (width != 0) {
            p += width;
            continue;
        }
        p += characterLength(text, p);
        end = p;
    }
    return text.substr(begin, end - begin);
}

Text textBetween(std::string_view text, const Text& start, const Text& end) {
    if (start.empty()) return Text();
    detail::CharacterScanner scanner(text);
    const std::size_t at = scanner.find(start, 0);
    if (at == std::string_view::npos) return Text();
    const std::size_t from = at + start.size();
    // Searched in place: pages are large and this runs many times per item.
    std::size_t cut = text.size();
    for (const Text* marker : {&end, &start}) {
        if (marker->empty()) continue;
        detail::CharacterScanner rest(text);
        const std::size_t found = rest.find(*marker, from);
        if (found != std::string_view::npos && found < cut) cut = found;
    }
    return Text(text.substr(from, cut - from));
}

int charCode(const Text& text) {
    if (text.empty()) return 0;
    return static_cast<signed char>(text[0]);
}

Text charOfCode(int code) {
    const char byte = static_cast<char>(code & 0xFF);
    if (byte == 0) return Text();
    return Text(1, byte);
}

Text asciiLowered(Text text) {
    for (char& c : text) c = asciiLower(c);
    return text;
}

}  // namespace lansong
