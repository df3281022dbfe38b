// The walk to the folder that holds a name (see folder_walk.h), over each system's calls.
#include "foundation/folder_walk.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "foundation/file_failures.h"
#include "foundation/folder_memo.h"
#include "foundation/native_path.h"

namespace lansong {
namespace {

bool endsWithSeparator(const Text& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

bool isSeparator(char c) {
    return std::string_view(os::separators()).find(c) != std::string_view::npos;
}

// The first separator from `from` on; npos for none.
std::size_t nextSeparator(const std::string& native, std::size_t from) {
    std::size_t found = std::string::npos;
    for (const char separator : std::string_view(os::separators())) {
        found = std::min(found, native.find(separator, from));
    }
    return found;
}

// The last separator; npos for none.
std::size_t lastSeparator(const std::string& native) {
    std::size_t found = std::string::npos;
    for (const char separator : std::string_view(os::separators())) {
        const std::size_t at = native.rfind(separator);
        if (at != std::string::npos && (found == std::string::npos || at > found)) found = at;
    }
    return found;
}

// A drive as a folder is its root.
std::string asFolder(std::string native) {
    if (os::isDrive(native)) native += os::separators()[0];
    return native;
}

// The path resolved by the system up to its last name.
Route plainRoute(const Text& path) {
    Route route;
    std::string native = nativePath(path);
    route.endsWithSeparator = cutTrailingSeparators(native);
    const std::size_t slash = lastSeparator(native);
    route.name = slash == std::string::npos ? native : native.substr(slash + 1);
    // A root ("/", "C:\\", "C:") names no entry.
    if (route.name.empty() || os::isDrive(route.name)) return route;
    if (slash == std::string::npos) {
        route.base = ".";
    } else {
        route.base = native.substr(0, slash);
        if (route.base.empty()) route.base = os::separators()[0];
        route.base = asFolder(route.base);
    }
    route.usable = true;
    return route;
}

std::string nativeBase(const Text& base) {
    std::string native = nativePath(base);
    cutTrailingSeparators(native);
    return native.empty() ? "." : asFolder(native);
}

// How much of `path` names its folders: up to its last separator, which must be one of its
// own (not the second byte of a character).
std::size_t folderPartLength(const Text& path) {
    std::size_t length = 0;
    for (std::size_t p = 0; p < path.size(); p += characterLength(path, p)) {
        if (path[p] == '\\' || path[p] == '/') length = p + 1;
    }
    return length;
}

// nativePath of a path below the base; its folders are converted once per tree.
std::string nativeBelow(const Text& relative, FolderTree::Memo* memo) {
    const std::size_t cut = memo != nullptr ? folderPartLength(relative) : 0;
    if (cut == 0) return nativePath(relative);
    // Names are converted one by one, so the folders' form and the last name's join as the
    // whole path's would; but for a last name that alone would be taken for a drive ("C:").
    std::string name = nativePath(relative.substr(cut));
    if (os::isDrive(name)) return nativePath(relative);
    return memo->nativeFolder(relative.substr(0, cut), nativePath) + name;
}

// `relative` below `base`: every name of it is walked, and none may climb.
Route routeBelow(const Text& base, const Text& relative, FolderTree::Memo* memo) {
    Route route;
    route.base = memo != nullptr ? memo->nativeBase(base, nativeBase) : nativeBase(base);
    route.memo = memo;
    std::string native = nativeBelow(relative, memo);
    route.endsWithSeparator = cutTrailingSeparators(native);
    std::size_t from = 0;
    while (from <= native.size()) {
        std::size_t slash = nextSeparator(native, from);
        if (slash == std::string::npos) slash = native.size();
        const std::string name = native.substr(from, slash - from);
        if (name == "." || name == "..") return route;
        if (!name.empty()) route.levels.push_back(name);
        from = slash + 1;
    }
    if (route.levels.empty()) return route;
    route.name = route.levels.back();
    route.levels.pop_back();
    route.usable = true;
    return route;
}

// The levels of a route down to level `count`, as the memo names a folder.
std::string levelsKey(const Route& route, std::size_t count) {
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) key += '/';
        key += route.levels[i];
    }
    return key;
}

void appendName(std::string& path, const std::string& name) {
    if (!path.empty() && !isSeparator(path.back())) path += os::separators()[0];
    path += name;
}

}  // namespace

Route routeOf(const Text& base, const Text& path, FolderTree::Memo* memo) {
    if (path.empty()) return Route();
    const bool below =
        !base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
        (endsWithSeparator(base) || path[base.size()] == '\\' || path[base.size()] == '/');
    return below ? routeBelow(base, path.substr(base.size()), memo) : plainRoute(path);
}

os::HeldFolder openHolder(const Route& route, os::Error& error) {
    FolderTree::Memo* memo = route.memo;
    const bool hold = memo != nullptr && os::foldersStayOpen();
    os::HeldFolder folder;
    std::size_t next = 0;
    if (hold) {
        folder = memo->heldBase([&route] {
            os::Error ignored = 0;
            return os::openFolder(route.base, ignored);
        });
        // A base that can't be held is opened for the operation alone, and nothing is learnt.
        if (!folder) memo = nullptr;
        for (std::size_t count = route.levels.size(); memo != nullptr && count > 0; --count) {
            os::HeldFolder held = memo->heldFolder(levelsKey(route, count));
            if (held) {
                folder = std::move(held);
                next = count;
                break;
            }
        }
    }
    if (!folder) {
        folder = os::openFolder(route.base, error);
        if (!folder) return nullptr;
    }
    for (; next < route.levels.size(); ++next) {
        const std::string key = memo != nullptr ? levelsKey(route, next + 1) : std::string();
        if (memo != nullptr && memo->knownMissing(key)) {
            error = os::kErrors.notFound.front();
            return nullptr;
        }
        os::HeldFolder level = os::openLevel(folder, route.levels[next], error);
        if (level) {
            if (memo != nullptr && hold) memo->holdFolder(key, level);
            if (memo != nullptr && !hold) memo->markReached(key);
            folder = std::move(level);
            continue;
        }
        if (memo != nullptr && memo->wasReached(key)) {
            memo->forgetFolders();
        } else if (memo != nullptr && isNotFound(error)) {
            memo->markMissing(key);
        }
        return nullptr;
    }
    return folder;
}

void markFolderReached(const Route& route) {
    if (route.memo == nullptr) return;
    const std::string key = levelsKey(route, route.levels.size());
    route.memo->markReached(key.empty() ? route.name : key + "/" + route.name);
}

void forgetGoneFolder(const Route& route, os::Error error) {
    if (route.memo != nullptr && isNotFound(error)) route.memo->forgetFolders();
}

std::string nativePathOf(const Route& route, const std::string& name) {
    std::string path = route.base;
    for (const std::string& level : route.levels) appendName(path, level);
    appendName(path, name);
    return path;
}

bool cutTrailingSeparators(std::string& native) {
    bool cut = false;
    while (native.size() > 1 && isSeparator(native.back())) {
        native.pop_back();
        cut = true;
    }
    return cut;
}

std::string lastNameOf(const std::string& native) {
    const std::size_t slash = lastSeparator(native);
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

}  // namespace lansong
