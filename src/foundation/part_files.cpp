// Part files (files.h): a file written under a temporary name in the folder that will hold it,
// held with that folder, then renamed into place there or removed.
#include <utility>

#include "foundation/file_failures.h"
#include "foundation/file_system_calls.h"
#include "foundation/files.h"
#include "foundation/folder_walk.h"
#include "foundation/native_path.h"
#include "foundation/temporary_files.h"
#include "foundation/whole_reads.h"

namespace lansong {
namespace {

// The part file is put in place or gone: its folder is let go (closed once nothing holds it).
void letGo(PartFile& part, const std::string& temporary) {
    forgetTemporaryFile(*part.folder, temporary);
    part.folder.reset();
}

os::OpenedToRead openPartToRead(const PartFile& part) {
    if (!part.folder) return os::OpenedToRead{-1, ReadFailure::Missing};
    return os::openToRead(*part.folder, lastNameOf(part.temporary));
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
    const std::string name = temporaryName();
    part.fd = makeTemporaryFile(holder, name, error);
    if (part.fd < 0) {
        part.error = error;
        forgetGoneFolder(route, error);
        part.noInodes =
            creationFailureOf(error, holder.get(), std::string()) == WriteFailure::noInodes;
        return part;
    }
    part.temporary = nativePathOf(route, name);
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
    if (part.fd >= 0) static_cast<void>(os::closeFile(part.fd));
    part.fd = -1;
}

WriteFailure finishPartFile(PartFile& part, const Text& path) {
    if (part.noInodes) return WriteFailure::noInodes;
    if (!part.folder) return writeFailureOf(part.error != 0 ? part.error : os::kErrors.invalidName);
    os::Error error = part.fd >= 0 ? os::closeFile(part.fd) : 0;
    part.fd = -1;
    const std::string temporary = lastNameOf(part.temporary);
    const std::string name = lastNameOf(nativePath(path));
    if (error == 0) {
        error = name.empty() ? os::kErrors.invalidName
                             : os::renameInto(*part.folder, temporary, *part.folder, name);
    }
    if (error != 0) os::removeFile(*part.folder, temporary);
    letGo(part, temporary);
    return writeFailureOf(error);
}

WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files, const Text& path) {
    // Still open, or not made: put in place by its own path.
    if (!part.folder || part.fd >= 0) return finishPartFile(part, path);
    // The folder is reached as every write there is, and the file moves in under its name in
    // one rename (which replaces, and never follows, a link of that name).
    const Route route = routeOf(files.base_, path, files.memo_.get());
    os::HeldFolder holder;
    os::Error error = os::kErrors.invalidName;
    if (route.usable && !route.endsWithSeparator) {
        holder = openHolder(route, error);
        if (holder) error = 0;
    }
    const std::string temporary = lastNameOf(part.temporary);
    if (error == 0) error = os::renameInto(*part.folder, temporary, *holder, route.name);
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
    closePartFile(part);
    if (!part.folder) return;
    const std::string temporary = lastNameOf(part.temporary);
    os::removeFile(*part.folder, temporary);
    letGo(part, temporary);
}

FileContent readPartFile(const PartFile& part, std::size_t maxBytes) {
    return readWhole(openPartToRead(part), maxBytes);
}

TextContent readPartFileAsText(const PartFile& part) {
    return readWholeAsText(openPartToRead(part), kMaxFileBytes);
}

}  // namespace lansong
