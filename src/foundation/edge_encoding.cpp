// The conversions at the program's edges between GBK Text and UTF-8 (see edge_encoding.h).
#include "foundation/edge_encoding.h"

#include "foundation/charset_converter.h"

namespace lansong {
namespace {

constexpr char32_t kRawBytePlane = 0xF700;

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Whether the three bytes at `p` encode U+F700..U+F7FF, the characters that stand for raw bytes.
bool isRawByteCharacter(std::string_view s, std::size_t p) {
    return p + 2 < s.size() && static_cast<unsigned char>(s[p]) == 0xEF &&
           (static_cast<unsigned char>(s[p + 1]) & 0xFC) == 0x9C &&
           (static_cast<unsigned char>(s[p + 2]) & 0xC0) == 0x80;
}

char rawByteOf(std::string_view s, std::size_t p) {
    const unsigned middle = static_cast<unsigned char>(s[p + 1]) & 0x03;
    const unsigned last = static_cast<unsigned char>(s[p + 2]) & 0x3F;
    return static_cast<char>((middle << 6) | last);
}

// Appends converted UTF-8 with the escape characters (U+F75C, U+F780..U+F7FF) as their bytes.
void appendUnescaped(std::string& out, const std::string& converted) {
    for (std::size_t p = 0; p < converted.size(); ++p) {
        if (isRawByteCharacter(converted, p)) {
            const char byte = rawByteOf(converted, p);
            if (byte == '\\' || static_cast<unsigned char>(byte) >= 0x80) {
                out += byte;
                p += 2;
                continue;
            }
        }
        out += converted[p];
    }
}

}  // namespace

std::size_t utf8CharacterLength(std::string_view s, std::size_t p) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned first = byte(p);
    if (first < 0x80) return 1;
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        if (first == 0xE0) low = 0xA0;
        if (first == 0xED) high = 0x9F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        if (first == 0xF0) low = 0x90;
        if (first == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (p + length > s.size()) return 0;
    if (byte(p + 1) < low || byte(p + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(p + i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

namespace {

// The GB18030 character that escapes `byte` in a path Text.
Text escapeOf(char byte) {
    std::string utf8;
    appendUtf8(utf8, kRawBytePlane + static_cast<unsigned char>(byte));
    Text escape;
    detail::converterFor("GB18030", "UTF-8").convert(utf8.data(), utf8.size(), escape);
    return escape;
}

std::string utf8OfText(const Text& text, bool unescapeBytes) {
    auto& converter = detail::converterFor("UTF-8", "GB18030");
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::string converted;
    std::size_t p = 0;
    while (p < text.size()) {
        if (unescapeBytes) {
            converted.clear();
            p += converter.convert(text.data() + p, text.size() - p, converted);
            appendUnescaped(out, converted);
        } else {
            p += converter.convert(text.data() + p, text.size() - p, out);
        }
        if (p >= text.size()) break;
        // A character that does not convert: each of its bytes (one, or two when it starts
        // with a lead byte) stands as a raw-byte character, so no byte of it becomes a separator.
        const bool twoBytes = static_cast<unsigned char>(text[p]) >= 0x80 && p + 1 < text.size();
        for (std::size_t i = 0; i < (twoBytes ? 2u : 1u); ++i) {
            appendUtf8(out, kRawBytePlane + static_cast<unsigned char>(text[p + i]));
        }
        p += twoBytes ? 2 : 1;
    }
    return out;
}

}  // namespace

std::string utf8OfText(const Text& text) {
    return utf8OfText(text, false);
}

std::string pathBytesOfText(const Text& text) {
    return utf8OfText(text, true);
}

Text textOfPathBytes(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::string wanted = std::string(bytes) + "\\";
    const Text plain = textOfUtf8(bytes);
    // A backslash in the plain Text would be a separator.
    if (bytes.find('\\') == std::string_view::npos && pathBytesOfText(plain + "\\") == wanted) {
        return plain;
    }

    auto& converter = detail::converterFor("GB18030", "UTF-8");
    Text out;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t length = utf8CharacterLength(bytes, p);
        if (length != 0 && bytes[p] != '\\' && !isRawByteCharacter(bytes, p)) {
            const std::size_t before = out.size();
            if (converter.convert(bytes.data() + p, length, out) == length) {
                p += length;
                continue;
            }
            out.resize(before);
        }
        if (length == 0) length = 1;
        for (std::size_t i = 0; i < length; ++i) out += escapeOf(bytes[p + i]);
        p += length;
    }
    return pathBytesOfText(out + "\\") == wanted ? out : plain;
}

Text textOfUtf8(std::string_view utf8) {
    utf8 = utf8.substr(0, utf8.find('\0'));
    auto& converter = detail::converterFor("GB18030", "UTF-8");
    Text out;
    out.reserve(utf8.size());
    std::size_t segmentStart = 0;
    for (std::size_t p = 0; p <= utf8.size(); ++p) {
        const bool raw = p < utf8.size() && isRawByteCharacter(utf8, p);
        if (!raw && p < utf8.size()) continue;
        const std::size_t length = p - segmentStart;
        if (converter.convert(utf8.data() + segmentStart, length, out) != length) {
            return Text(utf8);  // not valid UTF-8: the bytes as they stand
        }
        if (raw) {
            const char byte = rawByteOf(utf8, p);
            if (byte != '\0') out += byte;
            p += 2;
        }
        segmentStart = p + 1;
    }
    return out;
}

}  // namespace lansong
