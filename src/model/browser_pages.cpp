// The private folder of pages the browser's host saves, and their names (see browser_pages.h).
#include "model/browser_pages.h"

#include "foundation/files.h"
#include "foundation/native_path.h"

namespace lansong {
namespace {

constexpr std::size_t kRandomDigits = 32;

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string browserPagesFolder() {
    std::string folder = nativePath(windowsDirectory() + "browser-pages");
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

bool isBrowserPagePath(std::string_view path) {
    const std::string folder = browserPagesFolder();
    if (path.size() <= folder.size() + 1 || path.substr(0, folder.size()) != folder) return false;
    const char separator = path[folder.size()];
    if (separator != '/' && separator != '\\') return false;
    const std::string_view name = path.substr(folder.size() + 1);
    if (name.size() != kBrowserPagePrefix.size() + kRandomDigits + kBrowserPageSuffix.size() ||
        name.substr(0, kBrowserPagePrefix.size()) != kBrowserPagePrefix ||
        name.substr(name.size() - kBrowserPageSuffix.size()) != kBrowserPageSuffix) {
        return false;
    }
    for (const char c : name.substr(kBrowserPagePrefix.size(), kRandomDigits)) {
        if (!isLowerHex(c)) return false;
    }
    return true;
}

}  // namespace lansong
