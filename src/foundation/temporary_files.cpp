// This process's temporary files under way, and those of killed runs (see temporary_files.h).
#include "foundation/temporary_files.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/files.h"
#include "foundation/part_names.h"

namespace lansong {
namespace {

// The temporary files of this process that are under way, each by the folder that holds it and
// its name, so that an end at a signal can remove them. From then on none is made: a worker
// still running can't leave a new one behind. On Windows a file still being written goes when
// the process closes it.
class OwnTemporaries {
public:
    os::File made(const os::HeldFolder& folder, const std::string& name, os::Error& error) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ending_) {
            error = os::kErrors.cancelled;
            return -1;
        }
        const os::File file = os::createNew(*folder, name, error);
        if (file >= 0) files_.emplace(Key{folder.get(), name}, folder);
        return file;
    }
    os::Error named(const os::HeldFolder& folder, const std::string& name, os::File file) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ending_) return os::kErrors.cancelled;
        bool alreadyThere = false;
        const os::Error error = os::linkUnnamed(file, *folder, name, alreadyThere);
        if (error == 0) files_.emplace(Key{folder.get(), name}, folder);
        return error;
    }
    void forget(const os::Folder& folder, const std::string& name) {
        const std::lock_guard<std::mutex> lock(mutex_);
        files_.erase(Key{&folder, name});
    }
    // Read without the lock: a file with no name is made and put in place without it.
    bool ending() const { return ending_.load(); }
    void removeAll() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        for (const auto& [key, folder] : files_) os::removeFile(*folder, key.second);
        files_.clear();
    }

private:
    using Key = std::pair<const os::Folder*, std::string>;
    std::mutex mutex_;
    std::atomic<bool> ending_{false};
    // The folder is held with its file, so that the pair names no other folder later.
    std::map<Key, os::HeldFolder> files_;
};

// Never destroyed: a worker may still finish a file while the process exits.
OwnTemporaries& ownTemporaries() {
    static OwnTemporaries* const temporaries = new OwnTemporaries;
    return *temporaries;
}

// How deep below a folder found again its killed runs' temporary files are looked for: a job
// folder holds them in its item folders' section folders, and a job folder is what a later job
// or a continued one finds again.
constexpr int kStaleSearchDepth = 2;

void removeStaleBelow(const os::HeldFolder& holder, const std::string& name, int depth) {
    os::Error ignored = 0;
    const os::HeldFolder folder = os::openLevel(holder, name, ignored);
    if (!folder) return;
    const unsigned long ownPid = os::processId();
    std::vector<std::string> stale;
    std::vector<std::string> subfolders;
    os::listFolder(*folder, [&](const std::string& entry, bool isFolder) {
        if (pidOfPartFileName(entry) == 0) {
            if (depth > 0 && isFolder) subfolders.push_back(entry);
        } else if (!isFolder && isStalePartFileName(entry, ownPid, os::processRuns)) {
            stale.push_back(entry);
        }
        return true;
    });
    for (const std::string& entry : stale) os::removeFile(*folder, entry);
    for (const std::string& entry : subfolders) removeStaleBelow(folder, entry, depth - 1);
}

}  // namespace

std::string temporaryName() {
    return partFileName(os::processId());
}

os::File makeTemporaryFile(const os::HeldFolder& folder, const std::string& name,
                           os::Error& error) {
    return ownTemporaries().made(folder, name, error);
}

os::Error nameTemporaryFile(const os::HeldFolder& folder, const std::string& name, os::File file) {
    return ownTemporaries().named(folder, name, file);
}

void forgetTemporaryFile(const os::Folder& folder, const std::string& name) {
    ownTemporaries().forget(folder, name);
}

bool processEnding() {
    return ownTemporaries().ending();
}

void removeStaleTemporaryFiles(const os::HeldFolder& holder, const std::string& name) {
    removeStaleBelow(holder, name, kStaleSearchDepth);
}

void removeOwnTemporaryFiles() {
    ownTemporaries().removeAll();
}

}  // namespace lansong
