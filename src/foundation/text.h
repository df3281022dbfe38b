// Text: GBK bytes without zero bytes. Positions are 1-based, -1 means "not found".
// Scans move by characters: a byte 0x80 or above starts a two-byte character,
// so an ASCII needle is never found in the second byte of a Chinese character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lansong {

using Text = std::string;

// A 1-based list in the logic; stored 0-based, read through textAt.
using TextList = std::vector<Text>;

// Element number `n` (1-based) of a list. The caller guards the range.
inline const Text& textAt(const TextList& list, int n) {
    return list[static_cast<std::size_t>(n - 1)];
}
inline int textCount(const TextList& list) {
    return static_cast<int>(list.size());
}

int findText(std::string_view haystack, const Text& needle);
TextList splitText(const Text& text, const Text& separator);
// splitText's pieces as views into `text`, which must outlive them: a page is not copied to
// be taken apart.
std::vector<std::string_view> splitTextInPlace(std::string_view text, const Text& separator);
Text replaceText(const Text& text, const Text& needle, const Text& replacement,
                 bool caseSensitive = true);
Text removeText(const Text& text, const Text& needle, bool caseSensitive = true);
// replaceText for one ASCII character by another, made in place: a page of hundreds of MB is
// not copied for it.
void replaceCharacterInPlace(Text& text, char needle, char replacement);

Text leftText(const Text& text, int n);
Text rightText(const Text& text, int n);
Text midText(const Text& text, int start, int n);
int textLength(const Text& text);

Text upperText(const Text& text);
// Spaces and full-width spaces (A1 A1) only; tabs and line breaks stay.
Text trimText(const Text& text);

// The text after the first `start` up to the first following `end` or the next `start`,
// whichever comes first, or to the end; empty when `text` does not contain `start`.
Text textBetween(std::string_view text, const Text& start, const Text& end);

// The length of the character that starts at byte `at` (0-based): 2 for a byte 0x80 or above
// with a byte after it, else 1. Every walk over Text by characters steps with it.
inline std::size_t characterLength(const Text& text, std::size_t at) {
    return static_cast<unsigned char>(text[at]) >= 0x80 && at + 1 < text.size() ? 2 : 1;
}

// The first byte as a signed 8-bit value; 0 for the empty Text.
int charCode(const Text& text);
// The one-byte Text of the low 8 bits; empty for 0.
Text charOfCode(int code);
// A..Z made a..z, byte by byte; the rest as it is.
Text asciiLowered(Text text);

}  // namespace lansong
