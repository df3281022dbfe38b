// Reading today's description documents into text and pictures (see
// description_documents.h).
#include "sites/description_documents.h"

#include <optional>
#include <string_view>

#include "foundation/ascii_case.h"
#include "sites/page_data.h"
#include "sites/picture_addresses.h"

namespace lansong {
namespace {

// Where `needle` (lower case ASCII) starts in `text` at or after `from`, any case; npos if not.
struct Attribute {
    std::size_t valueStart = 0;  // in the document
    std::size_t valueEnd = 0;
    bool found = false;
};

// The value of attribute `name` (lower case) of the tag `text[tagStart, tagEnd)`.
Attribute attributeOf(const Text& text, std::size_t tagStart, std::size_t tagEnd,
                      std::string_view name) {
    std::size_t p = tagStart;
    while (p < tagEnd && text[p] != ' ' && text[p] != '\t' && text[p] != '\r' && text[p] != '\n')
        ++p;
    while (p < tagEnd) {
        while (p < tagEnd && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' ||
                              text[p] == '\n' || text[p] == '/')) {
            ++p;
        }
        const std::size_t nameStart = p;
        while (p < tagEnd && text[p] != '=' && text[p] != ' ' && text[p] != '>' && text[p] != '/')
            ++p;
        const std::size_t nameEnd = p;
        while (p < tagEnd && text[p] == ' ') ++p;
        Attribute attribute;
        if (p < tagEnd && text[p] == '=') {
            ++p;
            while (p < tagEnd && text[p] == ' ') ++p;
            if (p < tagEnd && (text[p] == '"' || text[p] == '\'')) {
                const char quote = text[p++];
                attribute.valueStart = p;
                while (p < tagEnd && text[p] != quote) ++p;
                attribute.valueEnd = p;
                if (p < tagEnd) ++p;
            } else {
                attribute.valueStart = p;
                while (p < tagEnd && text[p] != ' ' && text[p] != '>') ++p;
                attribute.valueEnd = p;
            }
        } else {
            attribute.valueStart = attribute.valueEnd = p;
        }
        if (equalsIgnoringCase(std::string_view(text).substr(nameStart, nameEnd - nameStart),
                               name)) {
            attribute.found = true;
            return attribute;
        }
        if (nameEnd == nameStart) ++p;  // a stray character
    }
    return Attribute{};
}

Text valueOf(const Text& text, const Attribute& attribute) {
    return text.substr(attribute.valueStart, attribute.valueEnd - attribute.valueStart);
}

constexpr std::string_view kLazyAttributes[] = {"data-src", "data-ks-lazyload", "data-lazyload",
                                                "data-original"};

}  // namespace

DescriptionDocument htmlDescription(const Text& html, const Text& documentAddress) {
    DescriptionDocument document;
    Text& text = document.text;
    text.reserve(html.size());
    std::size_t copied = 0;
    for (std::size_t at = findIgnoringCase(html, "<img", 0); at != Text::npos;
         at = findIgnoringCase(html, "<img", at + 4)) {
        const std::size_t end = html.find('>', at);
        const std::size_t tagEnd = end == Text::npos ? html.size() : end;
        Attribute lazy;
        for (const std::string_view name : kLazyAttributes) {
            lazy = attributeOf(html, at + 1, tagEnd, name);
            if (lazy.found && lazy.valueEnd > lazy.valueStart) break;
        }
        const Attribute src = attributeOf(html, at + 1, tagEnd, "src");
        const bool lazyFound = lazy.found && lazy.valueEnd > lazy.valueStart;
        const Attribute& shown = lazyFound ? lazy : src;
        if (!shown.found || shown.valueEnd == shown.valueStart) continue;
        const Text written = valueOf(html, shown);
        const Text address = originalPicture(absoluteAddress(written, documentAddress));
        if (!namesPicture(address)) continue;
        document.pictures.push_back({address, originalExtension(address), Text()});
        document.written.push_back(written);
        // The placeholder gives way to the picture, so that the offline copy shows it.
        if (lazyFound && src.found && valueOf(html, src) != written) {
            text.append(html, copied, src.valueStart - copied);
            text += written;
            copied = src.valueEnd;
        }
    }
    text.append(html, copied, Text::npos);
    return document;
}

Text offerDetailsHtml(const Text& body) {
    const std::size_t at = body.find("offer_details");
    if (at == Text::npos) return body;
    const std::optional<data::Json> details = data::objectFrom(body, at);
    if (!details) return body;
    return data::textOf(data::at(*details, "content"));
}

Text withoutDescriptionScript(const Text& body) {
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start == Text::npos || body.compare(start, 10, "var desc='") != 0) return body;
    Text inner = body.substr(start + 10);
    const std::size_t end = inner.rfind("';");
    if (end != Text::npos) inner.resize(end);
    return inner;
}

}  // namespace lansong
