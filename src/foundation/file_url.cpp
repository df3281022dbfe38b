// "file:" URLs of paths and addresses relative to a folder (see file_url.h).
#include "foundation/file_url.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/native_path.h"

namespace lansong {

namespace {

// The path of a file URL: "/" between names, and on Windows the drive after a "/" ("/C:/dir").
std::string urlPathOf(std::string native) {
#ifdef _WIN32
    std::replace(native.begin(), native.end(), '\\', '/');
    // "C:/dir" becomes "/C:/dir", which also lets fileUrlOf see it as absolute.
    if (native.size() >= 2 && native[1] == ':') native.insert(0, "/");
#endif
    return native;
}

// The URL path of a path, made absolute from the working folder.
std::string absoluteUrlPathOf(const Text& path) {
    std::string native = urlPathOf(nativePath(path));
    if (native.empty() || native[0] != '/') {
        native = urlPathOf(nativePath(workingDirectory())) + "/" + native;
    }
    return native;
}

bool isPlain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || Text("/-._~").find(c) != Text::npos;
}

void appendEncoded(Text& address, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    address += '%';
    address += kHex[byte >> 4];
    address += kHex[byte & 0x0F];
}

// The names of a URL path, without the empty ones that "//" and a "/" at either end give.
std::vector<std::string> namesOf(const std::string& urlPath) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= urlPath.size()) {
        std::size_t end = urlPath.find('/', start);
        if (end == std::string::npos) end = urlPath.size();
        if (end > start) names.push_back(urlPath.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

Text fileUrlOf(const Text& path) {
    const std::string native = absoluteUrlPathOf(path);
    Text address = "file://";
    for (std::size_t i = 0; i < native.size(); ++i) {
        const char c = native[i];
#ifdef _WIN32
        const bool drive = i == 2 && c == ':';  // "/C:/"
#else
        const bool drive = false;
#endif
        if (drive || isPlain(c)) {
            address += c;
        } else {
            appendEncoded(address, c);
        }
    }
    return address;
}

Text relativeFileAddress(const Text& folder, const Text& file) {
    const std::vector<std::string> from = namesOf(absoluteUrlPathOf(folder));
    const std::vector<std::string> to = namesOf(absoluteUrlPathOf(file));
    std::size_t shared = 0;
    while (shared < from.size() && shared + 1 < to.size() && from[shared] == to[shared]) ++shared;
#ifdef _WIN32
    // A drive or a server of its own: no way there from the folder.
    if (shared == 0) return fileUrlOf(file);
#endif
    Text address;
    for (std::size_t i = shared; i < from.size(); ++i) address += "../";
    for (std::size_t i = shared; i < to.size(); ++i) {
        if (i > shared) address += '/';
        // Within a name "/" is no separator, and ":" would read as a scheme.
        for (const char c : to[i]) {
            if (isPlain(c) && c != '/') {
                address += c;
            } else {
                appendEncoded(address, c);
            }
        }
    }
    return address;
}

Text fileUrlFrom(const Text& folder, const Text& address) {
    Text base = fileUrlOf(folder);
    if (base.empty() || base.back() != '/') base += '/';
    constexpr std::size_t kRoot = 8;  // "file:///"
    std::size_t at = 0;
    for (; address.compare(at, 3, "../") == 0; at += 3) {
        if (base.size() <= kRoot) return Text();
        const std::size_t slash = base.rfind('/', base.size() - 2);
        if (slash == Text::npos || slash + 1 < kRoot) return Text();
        base.resize(slash + 1);
    }
    return base + address.substr(at);
}

}  // namespace lansong
