// A saved page read as the page of its address (see saved_page.h).
#include "sites/saved_page.h"

#include <optional>
#include <string_view>

#include "foundation/ascii_case.h"
#include "foundation/edge_encoding.h"
#include "foundation/mime_parts.h"
#include "foundation/page_charset.h"

namespace lansong {
namespace {

// "<!-- saved from url=(0045)https://… -->": the length in brackets says how long the address is.
Text savedFromMark(std::string_view page) {
    const std::size_t at = findIgnoringCase(page.substr(0, 4096), "saved from url=(");
    if (at == std::string_view::npos) return Text();
    const std::size_t digits = at + 16;
    const std::size_t close = page.find(')', digits);
    if (close == std::string_view::npos || close - digits > 6) return Text();
    std::size_t length = 0;
    for (std::size_t i = digits; i < close; ++i) {
        if (page[i] < '0' || page[i] > '9') return Text();
        length = length * 10 + static_cast<std::size_t>(page[i] - '0');
    }
    return Text(page.substr(close + 1, length));
}

// The value of attribute `name` in the tag `tag`, unquoted; empty when absent.
std::string attributeOf(std::string_view tag, std::string_view name) {
    for (std::size_t at = findIgnoringCase(tag, name); at != std::string_view::npos;
         at = findIgnoringCase(tag, name, at + 1)) {
        if (at > 0 && tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n') continue;
        std::size_t p = at + name.size();
        while (p < tag.size() && tag[p] == ' ') ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && tag[p] == ' ') ++p;
        if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
            const std::size_t end = tag.find(tag[p], p + 1);
            return std::string(
                tag.substr(p + 1, end == std::string_view::npos ? end : end - p - 1));
        }
        const std::size_t end = tag.find_first_of(" >", p);
        return std::string(tag.substr(p, end == std::string_view::npos ? end : end - p));
    }
    return {};
}

Text canonicalLink(std::string_view page) {
    for (std::size_t at = findIgnoringCase(page, "<link"); at != std::string_view::npos;
         at = findIgnoringCase(page, "<link", at + 5)) {
        const std::size_t end = page.find('>', at);
        const std::string_view tag =
            page.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (equalsIgnoringCase(attributeOf(tag, "rel"), "canonical"))
            return attributeOf(tag, "href");
    }
    return Text();
}

// What a browser writes is UTF-8 whatever the page's own <meta> still says (a page's document
// serialized after its scripts ran); GBK that reads as UTF-8 is too rare to mind.
std::string contentTypeOf(std::string_view page, const std::string& declared) {
    return isUtf8BeyondAscii(page) ? "text/html; charset=utf-8" : declared;
}

std::string_view viewOf(const Bytes& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

SavedPage readSavedPage(const Bytes& file) {
    SavedPage saved;
    const std::string_view text = viewOf(file);
    const std::optional<MimeDocument> document = readMimeDocument(text);
    if (document && !document->parts.empty()) {
        const MimePart* main = nullptr;
        for (const MimePart& part : document->parts) {
            const std::string type = part.header("content-type");
            if (main == nullptr && findIgnoringCase(type, "text/html") != std::string::npos) {
                main = &part;
                continue;
            }
            const std::string address = part.header("content-location");
            if (!address.empty())
                saved.documents.push_back({address, part.body, part.header("content-type")});
        }
        if (main == nullptr) main = &document->parts.front();
        saved.page = textOfBytes(main->body);
        saved.contentType = contentTypeOf(viewOf(main->body), main->header("content-type"));
        saved.withoutScripts = findIgnoringCase(viewOf(main->body), "<script") == std::string::npos;
        saved.address = document->header("snapshot-content-location");
        if (saved.address.empty()) saved.address = main->header("content-location");
    } else {
        saved.page = textOfBytes(file);
        saved.contentType = contentTypeOf(text, "");
    }
    if (saved.address.empty()) saved.address = savedFromMark(saved.page);
    if (saved.address.empty()) saved.address = canonicalLink(saved.page);
    // Only a web address names the item: anything else is left out.
    if (saved.address.rfind("http://", 0) != 0 && saved.address.rfind("https://", 0) != 0)
        saved.address.clear();
    return saved;
}

}  // namespace lansong
