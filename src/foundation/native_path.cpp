// Logic paths (GBK, backslashes) made the system's and back (see native_path.h).
#include "foundation/native_path.h"

#include <cctype>

#include "foundation/edge_encoding.h"
#include "foundation/windows_names.h"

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

#ifdef _WIN32
constexpr char kSeparator = '\\';

// Strict UTF-8: Windows keeps names in UTF-16, which nothing else converts to.
bool isUtf8(const std::string& s) {
    for (std::size_t p = 0; p < s.size();) {
        const auto lead = static_cast<unsigned char>(s[p]);
        const std::size_t length = sequenceLength(s[p]);
        if (lead < 0x80) {
            ++p;
            continue;
        }
        if (length == 0 || p + length > s.size()) return false;
        const auto second = static_cast<unsigned char>(s[p + 1]);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if (!isUtf8Continuation(s[p + i])) return false;
        }
        p += length;
    }
    return true;
}

// One name's bytes: the escapes give back their bytes where those make a name Windows can hold.
std::string nameBytes(const Text& name) {
    std::string bytes = pathBytesOfText(name);
    if (bytes.find('\\') != std::string::npos || !isUtf8(bytes)) bytes = utf8OfText(name);
    return bytes;
}

std::string windowsName(const std::string& out, std::string name) {
    // A drive ("C:") stays as it is; any other name Windows refuses is replaced.
    const bool drive = out.empty() && name.size() == 2 && name[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(name[0]));
    if (drive || name.empty()) return name;
    // Mapped before and after the shortening, so that the cut leaves no trailing dot.
    return windowsAcceptedName(shortenName(windowsAcceptedName(name)));
}
#else
constexpr char kSeparator = '/';
#endif

}  // namespace

std::string nativePath(const Text& path) {
    // Split by characters, so that only a backslash or slash of its own separates: not the
    // second byte of a character, nor the byte that an escape gives.
    std::string out;
    out.reserve(path.size() + path.size() / 2);
    std::size_t nameStart = 0;
    const auto flushName = [&](std::size_t end) {
        const Text name = path.substr(nameStart, end - nameStart);
#ifdef _WIN32
        out += windowsName(out, nameBytes(name));
#else
        out += shortenName(pathBytesOfText(name));
#endif
    };
    for (std::size_t p = 0; p < path.size(); p += characterLength(path, p)) {
        if (path[p] != '\\' && path[p] != '/') continue;
        flushName(p);
        nameStart = p + 1;
#ifdef _WIN32
        // The two separators that open a network path ("\\server\share") are kept.
        if (out.size() == 1 && out[0] == kSeparator) {
            out += kSeparator;
            continue;
        }
#endif
        if (out.empty() || out.back() != kSeparator) out += kSeparator;
    }
    flushName(path.size());
    return out;
}

Text textOfNativePath(const std::string& native) {
#ifdef _WIN32
    // No name holds a separator on Windows: each is taken on its own.
    Text out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t separator = native.find_first_of("\\/", from);
        out += textOfPathBytes(std::string_view(native).substr(from, separator - from));
        if (separator == std::string::npos) break;
        out += native[separator];
        from = separator + 1;
    }
    return out;
#else
    return textOfPathBytes(native);
#endif
}

Text displayPath(const Text& path) {
    return textOfNativePath(nativePath(path));
}

}  // namespace lansong
