#include "foundation/native_path.h"

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the UTF-8 sequence that `lead` begins; 0 for a byte that begins none.
std::size_t sequenceLength(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

// Cuts `s` to at most `limit` bytes without splitting a UTF-8 character. Escaped bytes of a
// name that is not UTF-8 are cut where they stand: going back over them could empty the name.
std::string cutAtCharacter(const std::string& s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t lead = limit;
    while (lead > 0 && limit - lead < 3 && isUtf8Continuation(s[lead])) --lead;
    const bool splits = lead < limit && lead + sequenceLength(s[lead]) > limit;
    return s.substr(0, splits ? lead : limit);
}

std::string shortenName(const std::string& name) {
    if (name.size() <= kMaxNameBytes) return name;
    constexpr std::size_t kLongestKeptExtension = 16;
    const std::size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && name.size() - dot <= kLongestKeptExtension) {
        extension = name.substr(dot);
    }
    const std::string stem = name.substr(0, name.size() - extension.size());
    return cutAtCharacter(stem, kMaxNameBytes - extension.size()) + extension;
}

}  // namespace

std::string nativePath(const Text& path) {
    // Split by characters, so that only a backslash or slash of its own separates: not the
    // second byte of a character, nor the byte that an escape gives.
    std::string out;
    out.reserve(path.size() + path.size() / 2);
    std::size_t nameStart = 0;
    const auto flushName = [&](std::size_t end) {
        out += shortenName(pathBytesOfText(path.substr(nameStart, end - nameStart)));
    };
    for (std::size_t p = 0; p < path.size(); p += characterLength(path, p)) {
        if (path[p] != '\\' && path[p] != '/') continue;
        flushName(p);
        if (out.empty() || out.back() != '/') out += '/';
        nameStart = p + 1;
    }
    flushName(path.size());
    return out;
}

Text textOfNativePath(const std::string& native) {
    return textOfPathBytes(native);
}

Text displayPath(const Text& path) {
    return textOfNativePath(nativePath(path));
}

}  // namespace lansong
