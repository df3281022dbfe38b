// The parts of a MIME multipart document, as browsers save a page with its resources in one file
// (MHTML: multipart/related, each part with its Content-Location): headers unfolded, bodies
// decoded from base64 or quoted-printable.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"

namespace lansong {

struct MimePart {
    std::map<std::string, std::string> headers;  // names in lower case
    Bytes body;                                  // decoded

    // A header's value, empty when absent.
    std::string header(const std::string& lowerName) const;
};

struct MimeDocument {
    std::map<std::string, std::string> headers;  // the document's own, names in lower case
    std::vector<MimePart> parts;

    std::string header(const std::string& lowerName) const;
};

// Nullopt when `file` is no multipart document (no boundary in its own headers).
std::optional<MimeDocument> readMimeDocument(std::string_view file);

// A header parameter ("charset", "boundary") of a header's value, unquoted; empty when absent.
std::string headerParameter(std::string_view value, std::string_view name);

// Transfer decodings, tolerant of line breaks and of what is not their alphabet.
Bytes decodeBase64(std::string_view text);
Bytes decodeQuotedPrintable(std::string_view text);

}  // namespace lansong
