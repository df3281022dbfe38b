// The file protocol of files.h, once for every system: the folders and files the program makes
// and reads back, over each system's calls (file_system_calls.h). Part files are in
// part_files.cpp.
#include "foundation/files.h"

#include <utility>

#include "foundation/file_failures.h"
#include "foundation/file_system_calls.h"
#include "foundation/folder_memo.h"
#include "foundation/folder_walk.h"
#include "foundation/native_path.h"
#include "foundation/temporary_files.h"
#include "foundation/whole_reads.h"

namespace lansong {

// Without a base there is no memo, so the free functions below, which each use a fresh
// FolderTree(), ask the disk every time.
FolderTree::FolderTree(Text base) : base_(std::move(base)) {
    if (!base_.empty()) memo_ = std::make_shared<Memo>();
}

bool FolderTree::fileExists(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return false;
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    return holder && os::entryExists(*holder, route.name);
}

bool FolderTree::createFolder(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable) return false;
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    bool alreadyThere = false;
    if (!holder || os::makeFolder(*holder, route.name, alreadyThere) != 0) return false;
    if (!os::isFolderItself(*holder, route.name)) return false;
    markFolderReached(route);
    return true;
}

// Only success is remembered, so a folder that could not be made is tried again at the next call.
bool FolderTree::ensureFolder(const Text& path) const {
    if (memo_ && memo_->holdsFolder(path)) return true;
    if (!makeOrFindFolder(path)) return false;
    if (memo_) memo_->rememberFolder(path);
    return true;
}

bool FolderTree::makeOrFindFolder(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable) return false;
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    if (!holder) return false;
    bool found = false;
    if (os::makeFolder(*holder, route.name, found) != 0 && !found) return false;
    // Made or found, it must be a folder itself, not a link to one.
    if (!os::isFolderItself(*holder, route.name)) return false;
    if (found) removeStaleTemporaryFiles(holder, route.name);
    markFolderReached(route);
    return true;
}

FileContent FolderTree::readFile(const Text& path, std::size_t maxBytes) const {
    FileContent content;
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) {
        content.failure = ReadFailure::Missing;
        return content;
    }
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    if (!holder) {
        content.failure = readFailureOf(error);
        return content;
    }
    return readWhole(os::openToRead(*holder, route.name), maxBytes);
}

bool FolderTree::writeFile(const Text& path, std::initializer_list<const Bytes*> parts) const {
    return writeFileWithReason(path, parts) == WriteFailure::none;
}

WriteFailure FolderTree::writeFileWithReason(const Text& path,
                                             std::initializer_list<const Bytes*> parts) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    if (!holder) return creationFailureOf(error, nullptr, route.base);
    const std::string temporary = temporaryName();
    const os::File file = makeTemporaryFile(holder, temporary, error);
    if (file < 0) {
        forgetGoneFolder(route, error);
        return creationFailureOf(error, holder.get(), std::string());
    }
    for (const Bytes* part : parts) {
        if (error == 0 && part != nullptr) error = os::writeAll(file, part->data(), part->size());
    }
    const os::Error closed = os::closeFile(file);
    if (error == 0) error = closed;
    // The rename replaces whatever entry has the name, a link included, and never follows it.
    if (error == 0) error = os::renameInto(*holder, temporary, *holder, route.name);
    if (error != 0) os::removeFile(*holder, temporary);
    forgetTemporaryFile(*holder, temporary);
    return writeFailureOf(error);
}

WriteFailure FolderTree::openToAppend(const Text& path, AppendingFile& file) const {
    file.close();
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    os::Error error = 0;
    const os::HeldFolder holder = openHolder(route, error);
    if (!holder) return creationFailureOf(error, nullptr, route.base);
    // A name that starts with a dot is hidden, on Windows too: Explorer shows no job's record to
    // be tidied away.
    const bool hidden = route.name.starts_with('.');
    const os::File opened = os::openToAppend(*holder, route.name, hidden, error);
    if (opened < 0) {
        forgetGoneFolder(route, error);
        return creationFailureOf(error, holder.get(), std::string());
    }
    file.handle_ = opened;
    return WriteFailure::none;
}

// The source is left at kClosed, so its destructor does not close the handle that moved here.
AppendingFile::AppendingFile(AppendingFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)) {}

AppendingFile& AppendingFile::operator=(AppendingFile&& other) noexcept {
    // Without this test, assigning a file to itself would close it and lose the handle.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

WriteFailure AppendingFile::append(const Bytes& bytes, bool waitForDisk) {
    if (!isOpen()) return WriteFailure::other;
    const auto file = static_cast<os::File>(handle_);
    os::Error error = os::writeAll(file, bytes.data(), bytes.size());
    if (error == 0 && waitForDisk) error = os::syncFile(file);
    return writeFailureOf(error);
}

bool AppendingFile::lockExclusively(std::uint64_t key) {
    return isOpen() && os::lockByte(static_cast<os::File>(handle_), kLockBase + key % kLockRange);
}

void AppendingFile::close() {
    if (isOpen())
        static_cast<void>(os::closeFile(static_cast<os::File>(std::exchange(handle_, kClosed))));
}

// Nothing appears under `to` until finishPartFile renames the finished part file; a failed read or
// write discards it instead.
bool copyThroughPart(const Text& to, const std::function<long(std::uint8_t*, std::size_t)>& read) {
    PartFile part = startPartFile(to);
    std::uint8_t buffer[65536];
    bool ok = part.fd >= 0;
    while (ok) {
        const long got = read(buffer, sizeof buffer);
        if (got <= 0) {
            // Zero is the normal end, so an empty source gives an empty file; a negative count is
            // an error.
            ok = got == 0;
            break;
        }
        ok = writePart(part, buffer, static_cast<std::size_t>(got));
    }
    if (!ok) {
        discardPartFile(part);
        return false;
    }
    return finishPartFile(part, to) == WriteFailure::none;
}

bool copyFile(const Text& from, const Text& to) {
    if (from.empty()) return false;
    const os::OpenedToRead in = os::openUserFile(nativePath(from));
    if (in.failure != ReadFailure::None) return false;
    const OpenFile file(in.file);
    return copyThroughPart(to, [&file](std::uint8_t* buffer, std::size_t size) {
        return os::readSome(file.get(), buffer, size);
    });
}

bool folderHoldsFiles(const Text& path) {
    std::string native = nativePath(path);
    cutTrailingSeparators(native);
    if (native.empty()) return false;
    os::Error error = 0;
    const os::HeldFolder folder = os::openFolder(native, error);
    if (!folder) return false;
    bool found = false;
    os::listFolder(*folder, [&found](const std::string&, bool isFolder) {
        found = !isFolder;
        return !found;
    });
    return found;
}

FileContent readUserFile(const Text& path, std::size_t maxBytes) {
    if (path.empty()) return FileContent{Bytes(), ReadFailure::Missing};
    return readWhole(os::openUserFile(nativePath(path)), maxBytes);
}

// An empty result does not tell an empty file from a failed read; readUserFile gives the reason.
Bytes readFile(const Text& path) {
    return readUserFile(path).bytes;
}

bool fileExists(const Text& path) {
    return FolderTree().fileExists(path);
}

bool createFolder(const Text& path) {
    return FolderTree().createFolder(path);
}

bool ensureFolder(const Text& path) {
    return FolderTree().ensureFolder(path);
}

bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts) {
    return FolderTree().writeFile(path, parts);
}

bool writeFile(const Text& path, const Bytes& content) {
    return writeFile(path, {&content});
}

WriteFailure writeFileWithReason(const Text& path, const Bytes& content) {
    return FolderTree().writeFileWithReason(path, {&content});
}

}  // namespace lansong
