// Telling a picture's answer from a web page by its Content-Type and its first bytes (see
// answer_kind.h).
#include "foundation/answer_kind.h"
#include "foundation/ascii_case.h"

#include <array>

namespace lansong {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// JPEG, PNG, GIF, WebP, BMP, and the ISO media files (AVIF, MP4 …).
bool hasMediaSignature(std::string_view head) {
    static constexpr std::array<std::string_view, 5> kStarts = {"\xFF\xD8\xFF", "\x89PNG\r\n\x1A\n",
                                                                "GIF87a", "GIF89a", "BM"};
    for (const std::string_view start : kStarts) {
        if (startsWith(head, start)) return true;
    }
    if (head.size() >= 12 && startsWith(head, "RIFF") && head.substr(8, 4) == "WEBP") return true;
    return head.size() >= 8 && head.substr(4, 4) == "ftyp";
}

}  // namespace

bool isWebPageAnswer(std::string_view head, std::string_view contentType) {
    if (hasMediaSignature(head)) return false;
    const std::string type = loweredAscii(contentType.substr(0, contentType.find(';')));
    if (startsWith(type, "image/") || startsWith(type, "video/")) return false;
    for (const std::string_view page :
         {std::string_view("text/"), std::string_view("application/json"),
          std::string_view("application/javascript"), std::string_view("application/xhtml")}) {
        if (startsWith(type, page)) return true;
    }
    std::size_t at = startsWith(head, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() &&
           (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n')) {
        ++at;
    }
    return at < head.size() && (head[at] == '<' || head[at] == '{' || head[at] == '[');
}

}  // namespace lansong
