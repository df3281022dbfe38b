// The character sets of the foundation over the system's code pages: 936 (GBK), and 54936
// (GB18030) where the system has it; where it does not (wine 8), GB18030 falls back to 936, so
// the four-byte sequences do not convert and the edges keep such bytes as raw-byte characters.
// UTF-8, UTF-16 and UCS-2 are converted here, one character at a time, so that a conversion
// stops exactly before the first character that does not convert, as iconv does.
#include <windows.h>

#include <map>
#include <memory>
#include <utility>

#include "foundation/charset_converter.h"

namespace lansong::detail {
namespace {

// The value unknown stands for a name that was not recognised; convert then consumes nothing.
enum class Charset { unknown, utf8, gbk, gb18030, utf16le, ucs2le };

// Names must match exactly, case included: "utf-8" gives unknown.
Charset charsetNamed(const std::string& name) {
    if (name == "UTF-8") return Charset::utf8;
    if (name == "GBK") return Charset::gbk;
    if (name == "GB18030") return Charset::gb18030;
    if (name == "UTF-16LE") return Charset::utf16le;
    if (name == "UCS-2LE") return Charset::ucs2le;
    return Charset::unknown;
}

// The system is asked once, on the first call, and the answer is kept for the life of the process.
bool hasGb18030() {
    static const bool has = ::IsValidCodePage(54936) != 0;
    return has;
}

// Anything but GB18030 gets 936, so callers pass only the two code-page charsets.
UINT codePageOf(Charset charset) {
    return charset == Charset::gb18030 && hasGb18030() ? 54936 : 936;
}

// One character as one or two UTF-16 units.
struct Character {
    wchar_t units[2] = {};
    int count = 0;
};

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The caller has already ruled out surrogates and values past U+10FFFF. For U+1F600, 0xF600 is
// left after the subtraction; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
// 0xDE00.
Character ofCodePoint(char32_t c) {
    Character out;
    if (c < 0x10000) {
        out.units[0] = static_cast<wchar_t>(c);
        out.count = 1;
    } else {
        c -= 0x10000;
        out.units[0] = static_cast<wchar_t>(0xD800 + (c >> 10));
        out.units[1] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        out.count = 2;
    }
    return out;
}

// The inverse of ofCodePoint: a count of 2 must mean a high unit followed by a low one, as the
// decoders leave it.
char32_t codePointOf(const Character& c) {
    if (c.count == 1) return static_cast<char32_t>(c.units[0]);
    return 0x10000 + ((static_cast<char32_t>(c.units[0]) - 0xD800) << 10) +
           (static_cast<char32_t>(c.units[1]) - 0xDC00);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. 0 when it fails.
std::size_t decodeUtf8(const unsigned char* p, std::size_t left, Character& out) {
    // Read before `left` is looked at, so at least one byte must be there; convert's loop
    // condition sees to that.
    const unsigned char b = p[0];
    if (b < 0x80) {
        out = ofCodePoint(b);
        return 1;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes, so neither
    // may lead.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, c = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input fails like a malformed one; the caller sees it as
    // bytes not consumed.
    if (left < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below 0x800; ED A0 80 gives
    // the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    out = ofCodePoint(c);
    return length;
}

// `pairs` is what separates UTF-16 from UCS-2: without it a high surrogate is refused even when
// its low half follows.
std::size_t decodeUtf16(const unsigned char* p, std::size_t left, bool pairs, Character& out) {
    if (left < 2) return 0;
    // Low byte first: 60 4F is 0x4F60.
    const unsigned unit = p[0] | (p[1] << 8);
    if (isLowSurrogate(unit)) return 0;
    if (!isHighSurrogate(unit)) {
        out.units[0] = static_cast<wchar_t>(unit);
        out.count = 1;
        return 2;
    }
    if (!pairs || left < 4) return 0;
    const unsigned second = p[2] | (p[3] << 8);
    if (!isLowSurrogate(second)) return 0;
    out.units[0] = static_cast<wchar_t>(unit);
    out.units[1] = static_cast<wchar_t>(second);
    out.count = 2;
    return 4;
}

std::size_t decodeCodePage(Charset charset, const unsigned char* p, std::size_t left,
                           Character& out) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        out = ofCodePoint(b);
        return 1;
    }
    // Neither 0x80 nor 0xFF leads a double-byte character here, and a lead byte at the very end
    // has no partner yet.
    if (b == 0x80 || b == 0xFF || left < 2) return 0;
    const UINT codePage = codePageOf(charset);
    std::size_t length = 2;
    // A digit as second byte marks a four-byte GB18030 sequence; two-byte characters have second
    // bytes from 0x40 up. Under 936 it converts to nothing.
    if (p[1] >= 0x30 && p[1] <= 0x39) {
        if (codePage != 54936 || left < 4) return 0;
        length = 4;
    }
    // Exactly one character is passed, so a failure concerns this one alone. The flag makes the
    // call fail on invalid bytes instead of substituting a character, and there is room for two
    // units because four bytes may yield a surrogate pair.
    const int count =
        ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                              static_cast<int>(length), out.units, 2);
    if (count <= 0) return 0;
    out.count = count;
    return length;
}

// Returns the number of bytes the character took, or 0 when it is malformed, incomplete or not in
// the charset.
std::size_t decode(Charset charset, const unsigned char* p, std::size_t left, Character& out) {
    switch (charset) {
        case Charset::utf8:
            return decodeUtf8(p, left, out);
        case Charset::utf16le:
            return decodeUtf16(p, left, true, out);
        case Charset::ucs2le:
            return decodeUtf16(p, left, false, out);
        case Charset::gbk:
        case Charset::gb18030:
            return decodeCodePage(charset, p, left, out);
        case Charset::unknown:
            break;
    }
    return 0;
}

// U+4F60 takes the three-byte branch: 4, 0x3D and 0x20 become E4 BD A0.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUnit(std::string& out, wchar_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

bool encodeCodePage(Charset charset, const Character& c, std::string& out) {
    // ASCII is the same single byte in both code pages, so the system is not asked.
    if (c.count == 1 && c.units[0] < 0x80) {
        out += static_cast<char>(c.units[0]);
        return true;
    }
    const UINT codePage = codePageOf(charset);
    char buffer[8];
    int length = 0;
    if (codePage == 54936) {
        // GB18030 has every character; only the flag for broken pairs is allowed here.
        length = ::WideCharToMultiByte(codePage, WC_ERR_INVALID_CHARS, c.units, c.count, buffer,
                                       sizeof buffer, nullptr, nullptr);
    } else {
        // Under 936 a character the page lacks still yields a default character and a positive
        // length; only this flag tells. Best-fit matching is turned off because a lookalike would
        // otherwise pass as converted.
        BOOL usedDefault = FALSE;
        length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, c.units, c.count, buffer,
                                       sizeof buffer, nullptr, &usedDefault);
        if (usedDefault) return false;
    }
    if (length <= 0) return false;
    out.append(buffer, static_cast<std::size_t>(length));
    return true;
}

// On false nothing has been appended, so `out` ends with the last whole character.
bool encode(Charset charset, const Character& c, std::string& out) {
    switch (charset) {
        case Charset::utf8:
            appendUtf8(out, codePointOf(c));
            return true;
        case Charset::utf16le:
            for (int i = 0; i < c.count; ++i) appendUnit(out, c.units[i]);
            return true;
        case Charset::ucs2le:
            if (c.count != 1) return false;
            appendUnit(out, c.units[0]);
            return true;
        case Charset::gbk:
        case Charset::gb18030:
            return encodeCodePage(charset, c, out);
        case Charset::unknown:
            break;
    }
    return false;
}

}  // namespace

// Nothing is remembered between calls, so a character split across two inputs must be passed again
// from its first byte.
struct CharsetConverter::Impl {
    Charset to;
    Charset from;
};

// The target comes first, as in iconv_open. Neither name may be null, since both become
// std::string.
CharsetConverter::CharsetConverter(const char* to, const char* from)
    : impl_(std::make_unique<Impl>(Impl{charsetNamed(to), charsetNamed(from)})) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
CharsetConverter::~CharsetConverter() = default;

// Appends to `out` and returns the bytes consumed; less than `length` means it stopped early. From
// UTF-8, the bytes 41 E4 BD return 1 with only "A" converted.
std::size_t CharsetConverter::convert(const char* in, std::size_t length, std::string& out) {
    if (impl_->to == Charset::unknown || impl_->from == Charset::unknown) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    std::size_t p = 0;
    while (p < length) {
        Character c;
        const std::size_t used = decode(impl_->from, bytes + p, length - p, c);
        // `p` moves on only after the character is both decoded and encoded, so a character the
        // target lacks also counts as unread.
        if (used == 0 || !encode(impl_->to, c, out)) break;
        p += used;
    }
    return p;
}

}  // namespace lansong::detail
