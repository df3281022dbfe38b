// What a FolderTree and its copies remember during a job (see files.h): the folders made or
// found, those reached and those still to be made, the system's form of the folders below the
// base and, where folders stay open, the base and the folders below it last used, held open.
// Shared between threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/file_system_calls.h"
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
        held.clear();
        heldOrder.clear();
        reached.clear();
        missing.clear();
    }

    // A folder below the base as held open, by its levels (native, joined with "/"); none when
    // it is not held. An operation keeps its copy until done.
    os::HeldFolder heldFolder(const std::string& levels) {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto found = held.find(levels);
        return found != held.end() ? found->second : os::HeldFolder();
    }

    // Holds the folder, the oldest one held let go past a few: a job works in a handful of
    // folders at a time, and each held one costs a descriptor.
    void holdFolder(const std::string& levels, os::HeldFolder folder) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!held.emplace(levels, std::move(folder)).second) return;
        heldOrder.push_back(levels);
        if (heldOrder.size() > kMostHeld) {
            held.erase(heldOrder.front());
            heldOrder.pop_front();
        }
        rememberReached(levels);
    }

    // Whether the tree reached that folder below the base: when it is missing now, it went.
    bool wasReached(const std::string& levels) {
        const std::lock_guard<std::mutex> lock(mutex);
        return reached.count(levels) != 0;
    }

    void markReached(const std::string& levels) {
        const std::lock_guard<std::mutex> lock(mutex);
        missing.erase(levels);
        rememberReached(levels);
    }

    // Folders that a walk found missing and the tree has not made since: what is fetched
    // ahead of its folder asks for them often, and each ask would be a system call.
    bool knownMissing(const std::string& levels) {
        const std::lock_guard<std::mutex> lock(mutex);
        return missing.count(levels) != 0;
    }

    // Not once it was reached: another thread made it after this one's walk missed it.
    void markMissing(const std::string& levels) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (reached.count(levels) != 0) return;
        if (missing.size() >= kMostRemembered) missing.clear();
        missing.insert(levels);
    }

    // The base as held open, made by `open` when none is held, so that an operation below it
    // need not resolve it again. An operation keeps its copy until done.
    template <class Open>
    os::HeldFolder heldBase(Open open) {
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

    static constexpr std::size_t kMostHeld = 64;

    void rememberReached(const std::string& levels) {
        if (reached.size() >= kMostRemembered) reached.clear();
        reached.insert(levels);
    }

    // The file system below the base refused a file with no name: named part files from then.
    std::atomic<bool> noUnnamedFiles{false};

    std::mutex mutex;
    std::unordered_set<Text> folders;
    std::unordered_map<std::string, os::HeldFolder> held;
    std::deque<std::string> heldOrder;  // oldest first
    std::unordered_set<std::string> reached;
    std::unordered_set<std::string> missing;
    std::unordered_map<Text, std::string> nativeFolders;
    bool baseKnown = false;
    std::string convertedBase;
    os::HeldFolder openBase;
};

}  // namespace lansong
