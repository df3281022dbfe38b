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

}  // namespace

std::string utf8OfText(const Text& text) {
    auto& converter = detail::converterFor("UTF-8", "GB18030");
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t p = 0;
    while (p < text.size()) {
        p += converter.convert(text.data() + p, text.size() - p, out);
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
