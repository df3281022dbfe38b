// The parts of a MIME multipart document, their headers unfolded and bodies decoded (see
// mime_parts.h).
#include "foundation/mime_parts.h"
#include "foundation/ascii_case.h"

#include <cstdint>

namespace lansong {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The headers at the start of `text` up to the empty line; `text` is left at the body.
std::map<std::string, std::string> readHeaders(std::string_view& text) {
    std::map<std::string, std::string> headers;
    std::string name;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        if ((line.front() == ' ' || line.front() == '\t') && !name.empty()) {
            headers[name] += " " + std::string(trimmed(line));  // a folded line goes on
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        name = loweredAscii(trimmed(line.substr(0, colon)));
        headers[name] = std::string(trimmed(line.substr(colon + 1)));
    }
    return headers;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

Bytes decoded(const std::map<std::string, std::string>& headers, std::string_view body) {
    const auto found = headers.find("content-transfer-encoding");
    const std::string encoding =
        found == headers.end() ? std::string() : loweredAscii(found->second);
    if (encoding == "base64") return decodeBase64(body);
    if (encoding == "quoted-printable") return decodeQuotedPrintable(body);
    return Bytes(body.begin(), body.end());
}

std::string headerOf(const std::map<std::string, std::string>& headers, const std::string& name) {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

}  // namespace

std::string MimePart::header(const std::string& lowerName) const {
    return headerOf(headers, lowerName);
}

std::string MimeDocument::header(const std::string& lowerName) const {
    return headerOf(headers, lowerName);
}

std::string headerParameter(std::string_view value, std::string_view name) {
    const std::string low = loweredAscii(value);
    for (std::size_t at = low.find(name); at != std::string::npos; at = low.find(name, at + 1)) {
        const bool starts =
            at == 0 || low[at - 1] == ';' || low[at - 1] == ' ' || low[at - 1] == '\t';
        std::size_t p = at + name.size();
        while (p < value.size() && value[p] == ' ') ++p;
        if (!starts || p >= value.size() || value[p] != '=') continue;
        ++p;
        while (p < value.size() && value[p] == ' ') ++p;
        if (p < value.size() && value[p] == '"') {
            const std::size_t end = value.find('"', p + 1);
            return std::string(
                value.substr(p + 1, end == std::string_view::npos ? end : end - p - 1));
        }
        const std::size_t end = value.find_first_of("; \t", p);
        return std::string(value.substr(p, end == std::string_view::npos ? end : end - p));
    }
    return {};
}

std::optional<MimeDocument> readMimeDocument(std::string_view file) {
    MimeDocument document;
    document.headers = readHeaders(file);
    const std::string boundary = headerParameter(document.header("content-type"), "boundary");
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    std::size_t at = file.find(delimiter);
    while (at != std::string_view::npos) {
        std::size_t start = at + delimiter.size();
        if (file.substr(start, 2) == "--") break;  // the closing delimiter
        start = file.find('\n', start);
        if (start == std::string_view::npos) break;
        const std::size_t next = file.find(delimiter, start + 1);
        std::string_view part = file.substr(
            start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
        // The line break before a delimiter belongs to it.
        if (!part.empty() && part.back() == '\n') part.remove_suffix(1);
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        MimePart mime;
        mime.headers = readHeaders(part);
        mime.body = decoded(mime.headers, part);
        document.parts.push_back(std::move(mime));
        at = next;
    }
    return document;
}

Bytes decodeBase64(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const int value = base64Value(c);
        if (value < 0) continue;  // line breaks, padding
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    } else if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    }
    return out;
}

Bytes decodeQuotedPrintable(std::string_view text) {
    Bytes out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=') {
            out.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        // A soft line break joins two lines.
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0) {
            out.push_back(static_cast<std::uint8_t>(c));
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return out;
}

}  // namespace lansong
