// The names Windows refuses and their stand-ins (see windows_names.h).
#include "foundation/windows_names.h"

#include <cctype>

namespace lansong {
namespace {

// The full-width form of a character Windows refuses in names, or nullptr.
const char* fullWidthOf(char c) {
    switch (c) {
        case ':':
            return "\xEF\xBC\x9A";  // U+FF1A
        case '*':
            return "\xEF\xBC\x8A";  // U+FF0A
        case '?':
            return "\xEF\xBC\x9F";  // U+FF1F
        case '"':
            return "\xEF\xBC\x82";  // U+FF02
        case '<':
            return "\xEF\xBC\x9C";  // U+FF1C
        case '>':
            return "\xEF\xBC\x9E";  // U+FF1E
        case '|':
            return "\xEF\xBD\x9C";  // U+FF5C
        default:
            return nullptr;
    }
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9, in any case. Windows also ignores spaces at the
// end of the stem ("CON .txt").
bool isReservedStem(std::string_view stem) {
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* reserved : {"CON", "PRN", "AUX", "NUL"}) {
        if (sameLetters(stem, reserved)) return true;
    }
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9') {
        return sameLetters(stem.substr(0, 3), "COM") || sameLetters(stem.substr(0, 3), "LPT");
    }
    return false;
}

}  // namespace

std::string windowsAcceptedName(std::string_view name) {
    if (name == "." || name == "..") return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (const char* wide = fullWidthOf(c)) {
            out += wide;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += '_';
        } else {
            out += c;
        }
    }
    const std::size_t dot = out.find('.');
    if (isReservedStem(std::string_view(out).substr(0, dot))) {
        out.insert(dot == std::string::npos ? out.size() : dot, "_");
    }
    for (std::size_t end = out.size(); end > 0 && (out[end - 1] == '.' || out[end - 1] == ' ');
         --end) {
        out[end - 1] = '_';
    }
    return out;
}

}  // namespace lansong
