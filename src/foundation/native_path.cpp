#include "foundation/native_path.h"

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Cuts `s` to at most `limit` bytes without splitting a UTF-8 character.
std::string cutAtCharacter(const std::string& s, std::size_t limit) {
    if (s.size() <= limit) return s;
    std::size_t end = limit;
    while (end > 0 && isUtf8Continuation(s[end])) --end;
    return s.substr(0, end);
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
    const std::string utf8 = utf8OfText(path);
    std::string out;
    out.reserve(utf8.size());
    std::string name;
    auto flushName = [&] {
        out += shortenName(name);
        name.clear();
    };
    for (const char c : utf8) {
        if (c == '\\' || c == '/') {
            flushName();
            if (out.empty() || out.back() != '/') out += '/';
        } else {
            name += c;
        }
    }
    flushName();
    return out;
}

Text textOfNativePath(const std::string& native) {
    return textOfUtf8(native);
}

Text displayPath(const Text& path) {
    return textOfNativePath(nativePath(path));
}

}  // namespace lansong
