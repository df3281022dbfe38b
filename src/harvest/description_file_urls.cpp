// The package's description with its pictures named by file URLs (see description_file_urls.h).
#include "harvest/description_file_urls.h"

#include "foundation/file_url.h"

namespace lansong {
namespace {

// What a relative address as relativeFileAddress writes it is made of.
bool inAddress(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || c == '.' || c == '_' || c == '~' || c == '%' ||
           c == '/' || c == '-';
}

// Before and after a value in markup and style sheets. None of them is the second byte of a
// GBK character, so a match always starts and ends at a character boundary.
bool opensValue(char c) {
    return c == '"' || c == '\'' || c == '=' || c == '(';
}

bool closesValue(char c) {
    return c == '"' || c == '\'' || c == ')' || c == '\\' || c == '>' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}

bool endsLikeAPicture(const Text& address) {
    if (address.size() < 5) return false;
    Text extension = address.substr(address.size() - 4);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".jpg" || extension == ".gif" || extension == ".png";
}

}  // namespace

Text descriptionWithFileUrls(const Text& description, const Text& folder) {
    Text result;
    result.reserve(description.size());
    std::size_t copied = 0;
    std::size_t at = 0;
    while (at < description.size()) {
        if (!inAddress(description[at]) || at == 0 || !opensValue(description[at - 1])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < description.size() && inAddress(description[end])) ++end;
        const Text address = description.substr(at, end - at);
        const bool whole = end == description.size() || closesValue(description[end]);
        if (whole && address[0] != '/' && endsLikeAPicture(address)) {
            const Text url = fileUrlFrom(folder, address);
            if (!url.empty()) {
                result.append(description, copied, at - copied);
                result += url;
                copied = end;
            }
        }
        at = end;
    }
    result.append(description, copied, Text::npos);
    return result;
}

}  // namespace lansong
