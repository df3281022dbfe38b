// Part files (files.h): a file written beside its target in the folder that will hold it, held
// with that folder, then put in place there or thrown away. Where the file system has files
// with no name, it is one until it is linked into place (no entry to create, rename or sweep,
// and the folder's lock taken once); elsewhere it is written under a temporary name and renamed.
#include <atomic>
#include <cstddef>
#include <utility>

#include "foundation/file_failures.h"
#include "foundation/file_system_calls.h"
#include "foundation/files.h"
#include "foundation/folder_memo.h"
#include "foundation/folder_walk.h"
#include "foundation/native_path.h"
#include "foundation/temporary_files.h"
#include "foundation/whole_reads.h"

namespace lansong {
namespace {

// Files with no name that were written and wait to be put in place, each holding a descriptor;
// past this many, one more is named and closed. The look-ahead keeps about a hundred results
// waiting, but the line in hand's results are not capped, and the process's descriptors are.
constexpr int kMostUnnamedWaiting = 128;
std::atomic<int> unnamedWaiting{0};

}  // namespace

// A file with no name, by its descriptor: closed (and so gone, unless it was linked) with the
// last PartFile that holds it.
class UnnamedPart {
public:
    explicit UnnamedPart(os::File file) : file_(file) {}
    ~UnnamedPart() {
        if (waiting_) unnamedWaiting.fetch_sub(1);
        static_cast<void>(os::closeFile(file_));
    }
    UnnamedPart(const UnnamedPart&) = delete;
    UnnamedPart& operator=(const UnnamedPart&) = delete;

    os::File file() const { return file_; }
    // It was written and waits; false when too many wait already.
    bool waits() {
        if (waiting_) return true;
        if (unnamedWaiting.fetch_add(1) >= kMostUnnamedWaiting) {
            unnamedWaiting.fetch_sub(1);
            return false;
        }
        waiting_ = true;
        return true;
    }

private:
    os::File file_;
    bool waiting_ = false;
};

namespace {

// The part file is put in place or gone: its folder is let go (closed once nothing holds it).
void letGo(PartFile& part, const std::string& temporary) {
    if (!part.unnamed) forgetTemporaryFile(*part.folder, temporary);
    part.unnamed.reset();
    part.folder.reset();
}

os::OpenedToRead openPartToRead(const PartFile& part) {
    if (part.unnamed) return os::reopenToRead(part.unnamed->file());
    if (!part.folder) return os::OpenedToRead{-1, ReadFailure::Missing};
    return os::openToRead(*part.folder, lastNameOf(part.temporary));
}

// A file with no name in `holder`; none with `unavailable` where the folder's file system has no
// such files, which the tree remembers; none with `error` for a failure that a named file would
// meet too, or once the process is ending.
os::File makeUnnamed(const os::HeldFolder& holder, FolderTree::Memo* memo, bool& unavailable,
                     os::Error& error) {
    unavailable = memo != nullptr && memo->noUnnamedFiles.load(std::memory_order_relaxed);
    if (unavailable) return -1;
    if (processEnding()) {
        error = os::kErrors.cancelled;
        return -1;
    }
    const os::File file = os::createUnnamed(*holder, unavailable, error);
    if (unavailable && memo != nullptr) memo->noUnnamedFiles.store(true);
    return file;
}

// The file with no name put in place as `name` in `folder`. A link never replaces what has the
// name (a file of a continued job, a link planted there): it is linked under a temporary name
// then and renamed over it, which replaces a file or a link, never follows one, and refuses a
// folder, as for a named part file.
os::Error linkIntoPlace(const UnnamedPart& part, const os::HeldFolder& folder,
                        const std::string& name) {
    if (name.empty()) return os::kErrors.invalidName;
    if (processEnding()) return os::kErrors.cancelled;
    bool alreadyThere = false;
    os::Error error = os::linkUnnamed(part.file(), *folder, name, alreadyThere);
    if (!alreadyThere) return error;
    const std::string temporary = temporaryName();
    error = nameTemporaryFile(folder, temporary, part.file());
    if (error != 0) return error;
    error = os::renameInto(*folder, temporary, *folder, name);
    if (error != 0) os::removeFile(*folder, temporary);
    forgetTemporaryFile(*folder, temporary);
    return error;
}

}  // namespace

PartFile FolderTree::startPartFile(const Text& path) const {
    PartFile part;
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) {
        part.error = os::kErrors.invalidName;
        return part;
    }
    os::Error error = 0;
    os::HeldFolder holder = openHolder(route, error);
    if (!holder) {
        part.error = error;
        part.noInodes = creationFailureOf(error, nullptr, route.base) == WriteFailure::noInodes;
        return part;
    }
    bool unavailable = false;
    part.fd = makeUnnamed(holder, memo_.get(), unavailable, error);
    if (part.fd >= 0) {
        part.unnamed = std::make_shared<UnnamedPart>(part.fd);
    } else if (unavailable) {
        const std::string name = temporaryName();
        part.fd = makeTemporaryFile(holder, name, error);
        if (part.fd >= 0) part.temporary = nativePathOf(route, name);
    }
    if (part.fd < 0) {
        part.error = error;
        forgetGoneFolder(route, error);
        part.noInodes =
            creationFailureOf(error, holder.get(), std::string()) == WriteFailure::noInodes;
        return part;
    }
    part.folder = std::move(holder);
    return part;
}

PartFile startPartFile(const Text& path) {
    return FolderTree().startPartFile(path);
}

bool writePart(PartFile& part, const std::uint8_t* data, std::size_t length) {
    if (part.fd < 0) return false;
    const os::Error error = os::writeAll(part.fd, data, length);
    if (error != 0) part.error = error;
    return error == 0;
}

bool rewindPart(PartFile& part) {
    return part.fd >= 0 && os::emptyFile(part.fd) == 0;
}

void closePartFile(PartFile& part) {
    if (part.fd < 0) return;
    const os::File file = std::exchange(part.fd, -1);
    if (!part.unnamed) {
        static_cast<void>(os::closeFile(file));
        return;
    }
    if (part.unnamed->waits()) return;
    // Too many wait open: this one waits named, as where no file goes without a name.
    const std::string name = temporaryName();
    if (nameTemporaryFile(part.folder, name, part.unnamed->file()) != 0) return;
    part.temporary = name;
    part.unnamed.reset();
}

WriteFailure finishPartFile(PartFile& part, const Text& path) {
    if (part.noInodes) return WriteFailure::noInodes;
    if (!part.folder) return writeFailureOf(part.error != 0 ? part.error : os::kErrors.invalidName);
    const std::string name = lastNameOf(nativePath(path));
    const std::string temporary = lastNameOf(part.temporary);
    os::Error error = 0;
    if (part.unnamed) {
        part.fd = -1;
        error = linkIntoPlace(*part.unnamed, part.folder, name);
    } else {
        error = part.fd >= 0 ? os::closeFile(part.fd) : 0;
        part.fd = -1;
        if (error == 0) {
            error = name.empty() ? os::kErrors.invalidName
                                 : os::renameInto(*part.folder, temporary, *part.folder, name);
        }
        if (error != 0) os::removeFile(*part.folder, temporary);
    }
    letGo(part, temporary);
    return writeFailureOf(error);
}

WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files, const Text& path) {
    // Still open, or not made: put in place by its own path.
    if (!part.folder || part.fd >= 0) return finishPartFile(part, path);
    // The folder is reached as every write there is, and the file moves in under its name in
    // one link or rename (which replaces, and never follows, a link of that name).
    const Route route = routeOf(files.base_, path, files.memo_.get());
    os::HeldFolder holder;
    os::Error error = os::kErrors.invalidName;
    if (route.usable && !route.endsWithSeparator) {
        holder = openHolder(route, error);
        if (holder) error = 0;
    }
    const std::string temporary = lastNameOf(part.temporary);
    if (error == 0) {
        error = part.unnamed ? linkIntoPlace(*part.unnamed, holder, route.name)
                             : os::renameInto(*part.folder, temporary, *holder, route.name);
    }
    if (error != 0) {
        discardPartFile(part);
        return writeFailureOf(error);
    }
    letGo(part, temporary);
    return WriteFailure::none;
}

WriteFailure partFailure(const PartFile& part) {
    if (part.noInodes) return WriteFailure::noInodes;
    return part.error != 0 ? writeFailureOf(part.error) : WriteFailure::other;
}

void discardPartFile(PartFile& part) {
    if (!part.unnamed) closePartFile(part);
    part.fd = -1;
    if (!part.folder) return;
    const std::string temporary = lastNameOf(part.temporary);
    if (!part.unnamed) os::removeFile(*part.folder, temporary);
    letGo(part, temporary);
}

FileContent readPartFile(const PartFile& part, std::size_t maxBytes) {
    return readWhole(openPartToRead(part), maxBytes);
}

TextContent readPartFileAsText(const PartFile& part) {
    return readWholeAsText(openPartToRead(part), kMaxFileBytes);
}

}  // namespace lansong
