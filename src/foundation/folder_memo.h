// What a FolderTree and its copies remember during a job (see files.h): the folders made or
// found, the system's form of the folders below the base, and the base held open. Shared
// between threads.
#pragma once

#include <cstddef>
#include <memory>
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
        openBase.reset();  // the base itself may have been replaced
    }

    // The base as held open (POSIX: its descriptor), made by `open` when none is held, so that
    // an operation below it need not resolve it again. An operation keeps its copy until done.
    template <class Open>
    std::shared_ptr<void> heldBase(Open open) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!openBase) openBase = open();
        return openBase;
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
    std::shared_ptr<void> openBase;
};

}  // namespace lansong
