// What files.h offers the same way on every platform, on top of each platform's FolderTree.
#include "foundation/files.h"

#include <utility>

#include "foundation/folder_memo.h"

namespace lansong {

// Without a base there is no memo, so the free functions below, which each use a fresh
// FolderTree(), ask the disk every time.
FolderTree::FolderTree(Text base) : base_(std::move(base)) {
    if (!base_.empty()) memo_ = std::make_shared<Memo>();
}

// Only success is remembered, so a folder that could not be made is tried again at the next call.
bool FolderTree::ensureFolder(const Text& path) const {
    if (memo_ && memo_->holdsFolder(path)) return true;
    if (!makeOrFindFolder(path)) return false;
    if (memo_) memo_->rememberFolder(path);
    return true;
}

void FolderTree::forgetFolders() const {
    if (memo_) memo_->forgetFolders();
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

bool FolderTree::writeFile(const Text& path, std::initializer_list<const Bytes*> parts) const {
    return writeFileWithReason(path, parts) == WriteFailure::none;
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

// An empty result does not tell an empty file from a failed read; readUserFile gives the reason.
Bytes readFile(const Text& path) {
    return readUserFile(path).bytes;
}

}  // namespace lansong
