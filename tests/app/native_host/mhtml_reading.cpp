#include "mhtml_reading.h"

#include <cstdlib>

namespace lansong::testing {
namespace {

// Headers up to the blank line (folded lines joined), and where the body begins.
std::vector<std::pair<std::string, std::string>> headersOf(const std::string& text,
                                                           std::size_t& bodyStart) {
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos || end == at) {
            bodyStart = end == std::string::npos ? text.size() : end + 2;
            return headers;
        }
        const std::string line = text.substr(at, end - at);
        if ((line[0] == ' ' || line[0] == '\t') && !headers.empty()) {
            headers.back().second += " " + line.substr(1);
        } else if (const std::size_t colon = line.find(": "); colon != std::string::npos) {
            headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
        }
        at = end + 2;
    }
}

}  // namespace

std::string MhtmlPart::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return {};
}

std::string decodeQuotedPrintable(const std::string& encoded) {
    std::string out;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '=') {
            out += encoded[i];
        } else if (encoded.compare(i + 1, 2, "\r\n") == 0) {
            i += 2;
        } else {
            out += static_cast<char>(std::strtol(encoded.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

Mhtml readMhtml(const std::string& file) {
    Mhtml mhtml;
    std::size_t bodyStart = 0;
    mhtml.headers = headersOf(file, bodyStart);
    const std::string type = mhtml.header("Content-Type");
    const std::size_t at = type.find("boundary=\"");
    if (at == std::string::npos) return mhtml;
    const std::string boundary = "--" + type.substr(at + 10, type.find('"', at + 10) - at - 10);
    std::size_t start = file.find(boundary, bodyStart);
    while (start != std::string::npos) {
        start += boundary.size();
        if (file.compare(start, 2, "--") == 0) break;
        const std::size_t next = file.find("\r\n" + boundary, start);
        const std::string piece = file.substr(start + 2, next - start - 2);
        MhtmlPart part;
        std::size_t partBody = 0;
        part.headers = headersOf(piece, partBody);
        part.body = decodeQuotedPrintable(piece.substr(partBody));
        mhtml.parts.push_back(std::move(part));
        start = next == std::string::npos ? next : next + 2;
    }
    return mhtml;
}

}  // namespace lansong::testing
