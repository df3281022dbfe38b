// Today's picture and video addresses made whole and original (see picture_addresses.h).
#include "sites/picture_addresses.h"
#include "foundation/ascii_case.h"

#include <array>
#include <string_view>

namespace lansong {
namespace {

constexpr std::array<std::string_view, 5> kExtensions = {".jpg", ".jpeg", ".png", ".gif", ".webp"};

// The last segment's place in the address (after its last "/", the query left out).
std::size_t segmentStart(const Text& address) {
    const std::size_t query = address.find('?');
    const std::size_t slash = address.rfind('/', query == Text::npos ? Text::npos : query);
    return slash == Text::npos ? 0 : slash + 1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "220x220", "310x310xz", "search", "summ": 1688's size marks between a name and its extension.
bool isSizeMark(std::string_view mark) {
    if (mark == "search" || mark == "summ") return true;
    std::size_t p = 0;
    while (p < mark.size() && isDigit(mark[p])) ++p;
    if (p == 0 || p >= mark.size() || mark[p] != 'x') return false;
    const std::size_t height = ++p;
    while (p < mark.size() && isDigit(mark[p])) ++p;
    return p > height;
}

}  // namespace

Text absoluteAddress(const Text& address, const Text& pageAddress) {
    const std::size_t scheme = pageAddress.find("://");
    if (address.rfind("//", 0) == 0) {
        if (scheme == Text::npos) return "http:" + address;
        return pageAddress.substr(0, scheme + 1) + address;
    }
    if (address.size() > 1 && address[0] == '/' && scheme != Text::npos) {
        const std::size_t pathStart = pageAddress.find('/', scheme + 3);
        return pageAddress.substr(0, pathStart) + address;
    }
    return address;
}

Text originalPicture(const Text& address) {
    const std::size_t start = segmentStart(address);
    const Text segment = loweredAscii(std::string_view(address).substr(start));
    // Taobao's variants: the original's name, then "_" and the variant ("_430x430q90.jpg",
    // "_.webp", "_q90.jpg").
    for (std::size_t p = segment.find('.'); p != Text::npos; p = segment.find('.', p + 1)) {
        for (const std::string_view extension : kExtensions) {
            if (segment.compare(p, extension.size(), extension) != 0) continue;
            const std::size_t end = p + extension.size();
            if (end < segment.size() && segment[end] == '_') return address.substr(0, start + end);
        }
    }
    // 1688's: "X.310x310.jpg", "X.search.jpg".
    const std::size_t last = segment.rfind('.');
    if (last != Text::npos && last > 0) {
        const std::size_t mark = segment.rfind('.', last - 1);
        if (mark != Text::npos &&
            isSizeMark(std::string_view(segment).substr(mark + 1, last - mark - 1))) {
            for (const std::string_view extension : kExtensions) {
                if (segment.compare(last, Text::npos, extension) == 0)
                    return address.substr(0, start + mark) + address.substr(start + last);
            }
        }
    }
    return address;
}

bool namesPicture(const Text& address) {
    const Text segment = loweredAscii(std::string_view(address).substr(segmentStart(address)));
    for (const std::string_view extension : kExtensions) {
        if (segment.find(extension) != Text::npos) return true;
    }
    return false;
}

Text originalExtension(const Text& address) {
    const Text original = originalPicture(address);
    const std::size_t query = original.find('?');
    const Text segment = loweredAscii(std::string_view(original).substr(
        segmentStart(original), query == Text::npos ? Text::npos : query - segmentStart(original)));
    for (const std::string_view extension : kExtensions) {
        if (segment.size() >= extension.size() &&
            segment.compare(segment.size() - extension.size(), extension.size(), extension) == 0) {
            return Text(extension);
        }
    }
    return ".jpg";
}

}  // namespace lansong
