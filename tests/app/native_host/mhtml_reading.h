// What the tests read of an MHTML file: its headers and its parts, quoted-printable decoded.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lansong::testing {

struct MhtmlPart {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& name) const;
};

struct Mhtml : MhtmlPart {
    std::vector<MhtmlPart> parts;
};

std::string decodeQuotedPrintable(const std::string& encoded);
Mhtml readMhtml(const std::string& file);

}  // namespace lansong::testing
