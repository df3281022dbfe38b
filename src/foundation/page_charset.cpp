// The character set a page declares, or its bytes show, and its text as Text (see
// page_charset.h).
#include "foundation/page_charset.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/ascii_case.h"
#include "foundation/charset_converter.h"
#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

PageCharset charsetNamed(std::string_view name) {
    while (!name.empty() && (name.front() == '"' || name.front() == '\'' || name.front() == ' '))
        name.remove_prefix(1);
    const std::size_t end = name.find_first_of("\"'; \t\r\n>/");
    name = name.substr(0, end);
    if (name.empty()) return PageCharset::none;
    for (const char* utf8 : {"utf-8", "utf8"}) {
        if (equalsIgnoringCase(name, utf8)) return PageCharset::utf8;
    }
    for (const char* gbk : {"gbk", "gb2312", "gb18030", "x-gbk", "cp936", "gb_2312-80"}) {
        if (equalsIgnoringCase(name, gbk)) return PageCharset::gbk;
    }
    return PageCharset::other;
}

// The charset named after "charset=" in `text`, or none.
PageCharset charsetParameter(std::string_view text) {
    const std::size_t at = findIgnoringCase(text, "charset");
    if (at == std::string_view::npos) return PageCharset::none;
    std::size_t p = at + 7;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p >= text.size() || text[p] != '=') return PageCharset::none;
    return charsetNamed(text.substr(p + 1));
}

// The <meta> tags of the first bytes: the first that names a charset.
PageCharset charsetOfMeta(std::string_view top) {
    for (std::size_t at = findIgnoringCase(top, "<meta"); at != std::string_view::npos;
         at = findIgnoringCase(top, "<meta", at + 5)) {
        const std::size_t end = top.find('>', at);
        const std::string_view tag =
            top.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        const PageCharset named = charsetParameter(tag);
        if (named != PageCharset::none) return named;
    }
    return PageCharset::none;
}

const std::string& replacementCharacter() {
    static const std::string replacement = [] {
        std::string out;
        const char utf8[] = "\xEF\xBF\xBD";
        if (detail::converterFor("GB18030", "UTF-8").convert(utf8, 3, out) != 3) out = "?";
        return out;
    }();
    return replacement;
}

// UTF-8 to GB18030 in place while the converted text stays behind what is still to be read (it
// does for ASCII and Chinese, which shrink or keep their size); from the first piece that would
// overtake it, the rest goes to a second buffer.
void convertUtf8InPlace(Text& body) {
    auto& converter = detail::converterFor("GB18030", "UTF-8");
    constexpr std::size_t kPiece = 64 * 1024;
    std::size_t read = 0;
    std::size_t written = 0;
    bool spilled = false;
    std::string rest;
    std::string piece;
    if (body.size() >= 3 && std::memcmp(body.data(), "\xEF\xBB\xBF", 3) == 0) read = 3;
    while (read < body.size()) {
        std::size_t end = std::min(body.size(), read + kPiece);
        // A piece ends before a character's first byte.
        while (end < body.size() && end > read + 4 &&
               (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80) {
            --end;
        }
        piece.clear();
        std::size_t p = read;
        while (p < end) {
            p += converter.convert(body.data() + p, end - p, piece);
            if (p >= end) break;
            // A sequence that is not UTF-8, or a character the target set lacks.
            const std::size_t length = utf8CharacterLength(body, p);
            piece += replacementCharacter();
            p += length == 0 ? 1 : length;
        }
        if (!spilled && written + piece.size() > end) spilled = true;
        if (spilled) {
            rest += piece;
        } else {
            std::memcpy(body.data() + written, piece.data(), piece.size());
            written += piece.size();
        }
        read = end;
    }
    body.resize(written);
    body += rest;
    // Text holds no zero byte: a converted one ends it, as a body is cut at its first.
    const std::size_t zero = body.find('\0');
    if (zero != Text::npos) body.resize(zero);
}

}  // namespace

bool isUtf8BeyondAscii(std::string_view body) {
    bool beyond = false;
    for (std::size_t p = 0; p < body.size();) {
        if (static_cast<unsigned char>(body[p]) < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = utf8CharacterLength(body, p);
        if (length == 0) return false;
        beyond = true;
        p += length;
    }
    return beyond;
}

PageCharset charsetOfContentType(std::string_view contentType) {
    return charsetParameter(contentType);
}

PageCharset charsetDeclaredIn(std::string_view body) {
    if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF") return PageCharset::utf8;
    std::string_view top = body.substr(0, 1024);
    std::size_t start = top.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && top.substr(start, 9) == "@charset ") {
        return charsetNamed(top.substr(start + 9));
    }
    return charsetOfMeta(top);
}

PageCharset readPageText(Text& body, std::string_view contentType) {
    PageCharset charset = charsetOfContentType(contentType);
    if (charset == PageCharset::none) charset = charsetDeclaredIn(body);
    if (charset == PageCharset::none && isUtf8BeyondAscii(body)) charset = PageCharset::utf8;
    if (charset == PageCharset::utf8) convertUtf8InPlace(body);
    return charset;
}

}  // namespace lansong
