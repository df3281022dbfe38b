// What a FolderTree and its copies remember during a job (see files.h): the folders made or
// found, and the system's form of the folders below the base. Shared between threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/files.h"

namespace lansong {

struct FolderTree::Memo {
    // Past this many, what is remembered is dropped and learnt again: a job of many items must
    // not grow it without end.
    static constexpr std::size_t kMostRemembered = 4096;

    bool holdsFolder(const Text& path) {
        const std::lock_guard<std::mutex> lock(mutex);
        return folders.count(path) != 0;
    }

    void rememberFolder(const Text& path) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (folders.size() >= kMostRemembered) folders.clear();
        folders.insert(path);
    }

    void forgetFolders() {
        const std::lock_guard<std::mutex> lock(mutex);
        folders.clear();
    }

    // The system's form of `folder` (below the base, ending in a separator), worked out by
    // `convert` the first time.
    template <class Convert>
    std::string nativeFolder(const Text& folder, Convert convert) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            const auto found = nativeFolders.find(folder);
            if (found != nativeFolders.end()) return found->second;
        }
        std::string native = convert(folder);
        const std::lock_guard<std::mutex> lock(mutex);
        if (nativeFolders.size() >= kMostRemembered) nativeFolders.clear();
        nativeFolders.emplace(folder, native);
        return native;
    }

    // The system's form of the base, worked out by `convert` the first time.
    template <class Convert>
    std::string nativeBase(const Text& base, Convert convert) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!baseKnown) {
            convertedBase = convert(base);
            baseKnown = true;
        }
        return convertedBase;
    }

    std::mutex mutex;
    std::unordered_set<Text> folders;
    std::unordered_map<Text, std::string> nativeFolders;
    bool baseKnown = false;
    std::string convertedBase;
};

}  // namespace lansong
