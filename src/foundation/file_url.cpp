#include "foundation/file_url.h"

#include <algorithm>
#include <string>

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

}  // namespace

Text fileUrlOf(const Text& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string native = urlPathOf(nativePath(path));
    if (native.empty() || native[0] != '/') {
        native = urlPathOf(nativePath(workingDirectory())) + "/" + native;
    }
    Text address = "file://";
    for (std::size_t i = 0; i < native.size(); ++i) {
        const char c = native[i];
        // Unsigned, so that byte >> 4 is a valid index into kHex: 0xE4 gives 14 and 4, written
        // "%E4".
        const auto byte = static_cast<unsigned char>(c);
#ifdef _WIN32
        // The drive's colon stays plain; a colon elsewhere is escaped.
        const bool drive = i == 2 && c == ':';  // "/C:/"
#else
        const bool drive = false;
#endif
        const bool plain = drive || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || Text("/-._~").find(c) != Text::npos;
        if (plain) {
            address += c;
        } else {
            address += '%';
            address += kHex[byte >> 4];
            address += kHex[byte & 0x0F];
        }
    }
    return address;
}

}  // namespace lansong
