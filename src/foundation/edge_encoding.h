// Conversions at the edges of the program (file system, terminal, window, arguments, files of
// lines). Inside, all text is GBK Text; outside, the platform speaks UTF-8.
//
// The edges convert with GB18030, which is byte-identical to GBK for every GBK character, so
// any name round-trips. A byte that does not convert maps to the private-use character
// U+F700 + byte and back, so the mapping is total and reversible.
#pragma once

#include <string>
#include <string_view>

#include "foundation/text.h"

namespace lansong {

std::string utf8OfText(const Text& text);

// Valid UTF-8 becomes GBK Text; anything else is taken as Text as it stands (cut at a zero byte).
Text textOfUtf8(std::string_view utf8);

// The length of the valid UTF-8 character at byte `at` of `s` (no overlong form, no surrogate,
// nothing above U+10FFFF); 0 when the bytes there are not one.
std::size_t utf8CharacterLength(std::string_view s, std::size_t at);

// For paths (native_path.h). As utf8OfText, except that the GB18030 characters U+F780..U+F7FF
// and U+F75C of the Text give the single bytes 0x80..0xFF and the byte "\": escapes by which a
// path the system gave keeps its exact bytes in a Text, even where they are not UTF-8.
std::string pathBytesOfText(const Text& text);
// A Text whose pathBytesOfText are `bytes` exactly (up to a zero byte), and which a "\" after
// it can't join into one character: as textOfUtf8 when that is so, else each byte that is not
// UTF-8, each byte of a character of U+F700..U+F7FF and each "\" written as its escape.
Text textOfPathBytes(std::string_view bytes);

}  // namespace lansong

// A GBK Text for a UTF-8 literal of the source, converted once.
#define GBK_TEXT(utf8)                                                        \
    ([]() -> const ::lansong::Text& {                                         \
        static const ::lansong::Text converted = ::lansong::textOfUtf8(utf8); \
        return converted;                                                     \
    }())
