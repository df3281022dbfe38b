// The small conversions of item pages and data package files into GBK (see encodings.h).
#include "foundation/encodings.h"

#include <string>

#include "foundation/charset_converter.h"
#include "foundation/numbers.h"

namespace lansong {
namespace {

bool isSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}
bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The caller makes sure that p + 1 is inside s. The casts to unsigned char keep a byte from 0x80
// up from being sign-extended and spoiling the other half.
unsigned littleEndianUnit(const std::string& s, std::size_t p) {
    return static_cast<unsigned char>(s[p]) | (static_cast<unsigned char>(s[p + 1]) << 8);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Text timestampText(const DateTime& t) {
    return textOfInt(t.year) + "-" + textOfInt(t.month) + "-" + textOfInt(t.day) + " " +
           textOfInt(t.hour) + ":" + textOfInt(t.minute) + ":" + textOfInt(t.second);
}

Text utf16ToGbk(const Bytes& utf16) {
    std::string units;
    // A single byte left over at the end is ignored.
    for (std::size_t p = 0; p + 1 < utf16.size(); p += 2) {
        if (utf16[p] == 0 && utf16[p + 1] == 0) break;
        units += static_cast<char>(utf16[p]);
        units += static_cast<char>(utf16[p + 1]);
    }
    auto& converter = detail::converterFor("GBK", "UTF-16LE");
    Text out;
    std::size_t p = 0;
    while (p < units.size()) {
        p += converter.convert(units.data() + p, units.size() - p, out);
        if (p >= units.size()) break;
        // No GBK form (or a broken pair): one question mark for the unit or the pair.
        out += '?';
        // The p + 3 test comes first, so the low half is read only when it is there. D83D followed
        // by DE00 skips four bytes for one question mark; a lone D83D skips two.
        const bool pair = p + 3 < units.size() && isHighSurrogate(littleEndianUnit(units, p)) &&
                          isLowSurrogate(littleEndianUnit(units, p + 2));
        p += pair ? 4 : 2;
    }
    return out;
}

Text utf8ToGbk(const Bytes& utf8) {
    auto& converter = detail::converterFor("UTF-16LE", "UTF-8");
    const std::string in(utf8.begin(), utf8.end());
    std::string utf16;
    std::size_t p = 0;
    while (p < in.size()) {
        p += converter.convert(in.data() + p, in.size() - p, utf16);
        if (p >= in.size()) break;
        // The bytes are U+FFFD in little-endian order. GBK has no such character, so utf16ToGbk
        // turns each bad byte into one question mark.
        utf16 += "\xFD\xFF";  // U+FFFD for a byte that is not UTF-8
        ++p;
    }
    return utf16ToGbk(Bytes(utf16.begin(), utf16.end()));
}

Bytes ucs2ToGbk(const Bytes& ucs2) {
    if (ucs2.empty() || ucs2.size() % 2 != 0) return Bytes();
    bool bigEndian = true;
    std::string littleEndian;
    littleEndian.reserve(ucs2.size());
    for (std::size_t p = 0; p < ucs2.size(); p += 2) {
        const unsigned first = ucs2[p];
        const unsigned second = ucs2[p + 1];
        const unsigned unit = bigEndian ? (first << 8 | second) : (second << 8 | first);
        // A mark read in the wrong order shows up as FFFE. The bytes FF FE at the start give
        // 0xFFFE and switch to little-endian; FE FF gives 0xFEFF and is dropped. A mark further on
        // works the same way, relative to the order then in force.
        if (unit == 0xFFFE) {
            bigEndian = !bigEndian;
            continue;
        }
        if (unit == 0xFEFF) continue;
        // UCS-2 has no pairs, so even a well-formed surrogate pair fails the whole input.
        if (isSurrogate(unit)) return Bytes();
        littleEndian += static_cast<char>(unit & 0xFF);
        littleEndian += static_cast<char>(unit >> 8);
    }
    auto& converter = detail::converterFor("GBK", "UCS-2LE");
    std::string out;
    if (converter.convert(littleEndian.data(), littleEndian.size(), out) != littleEndian.size()) {
        return Bytes();
    }
    return Bytes(out.begin(), out.end());
}

namespace {

// One line of little-endian units converted; a unit that does not convert is left out.
bool appendLine(const std::string& units, Text& out) {
    auto& converter = detail::converterFor("GBK", "UCS-2LE");
    bool whole = true;
    for (std::size_t p = 0; p < units.size();) {
        p += converter.convert(units.data() + p, units.size() - p, out);
        if (p >= units.size()) break;
        whole = false;
        p += 2;
    }
    return whole;
}

}  // namespace

Ucs2Reading readUcs2AsGbk(const Bytes& ucs2) {
    Ucs2Reading reading;
    bool bigEndian = true;
    int line = 1;
    bool damaged = false;
    std::string units;
    const auto endLine = [&] {
        if (!appendLine(units, reading.gbk)) damaged = true;
        if (damaged) reading.damagedLines.push_back(line);
        units.clear();
        damaged = false;
    };
    for (std::size_t p = 0; p + 1 < ucs2.size(); p += 2) {
        const unsigned first = ucs2[p];
        const unsigned second = ucs2[p + 1];
        const unsigned unit = bigEndian ? (first << 8 | second) : (second << 8 | first);
        if (unit == 0xFFFE) {
            bigEndian = !bigEndian;
            continue;
        }
        if (unit == 0xFEFF) continue;
        if (unit == 0 || isSurrogate(unit)) {
            damaged = true;
            continue;
        }
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
        if (unit == '\n') {
            endLine();
            ++line;
        }
    }
    if (ucs2.size() % 2 != 0) damaged = true;
    endLine();
    return reading;
}

Text decodeNumericEntities(const Text& text) {
    if (text.empty() || findText(text, "&#") == -1) return Text();
    Text out;
    // "&#20320;&#22909;" becomes "20320;22909;" and then one number per piece. 20320 is 0x4F60,
    // which utf16ToGbk needs low byte first, 60 4F.
    for (const Text& piece : splitText(removeText(text, "&#"), ";")) {
        out += utf16ToGbk(bytesOfInt(intOfText(piece)));
    }
    return out;
}

Text percentDecode(const Text& text) {
    Bytes out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            out.push_back(static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        int value = 0;
        std::size_t digits = 0;
        // Takes at most two digits, so value stays within a byte: "%C4" gives 12 * 16 + 4 = 196.
        // Bytes are gathered before any are read as text, so "%C4%E3" comes out as one GBK
        // character.
        for (std::size_t k = i + 1; k < text.size() && k <= i + 2; ++k) {
            const int digit = hexDigitValue(text[k]);
            if (digit < 0) break;
            value = value * 16 + digit;
            ++digits;
        }
        // A "%" without a hexadecimal digit after it stands for itself.
        out.push_back(digits > 0 ? static_cast<std::uint8_t>(value) : std::uint8_t{'%'});
        i += 3;
    }
    return textOfBytes(out);
}

}  // namespace lansong
