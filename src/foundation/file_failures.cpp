// The failures of the file protocol, from each system's error numbers (see file_failures.h).
#include "foundation/file_failures.h"

#include <algorithm>
#include <span>

namespace lansong {
namespace {

bool isOneOf(os::Error error, std::span<const os::Error> numbers) {
    return std::find(numbers.begin(), numbers.end(), error) != numbers.end();
}

}  // namespace

bool isNotFound(os::Error error) {
    return isOneOf(error, os::kErrors.notFound);
}

WriteFailure writeFailureOf(os::Error error) {
    if (error == 0) return WriteFailure::none;
    if (isOneOf(error, os::kErrors.noSpace)) return WriteFailure::diskFull;
    if (isOneOf(error, os::kErrors.refused)) return WriteFailure::permission;
    if (isOneOf(error, os::kErrors.noFolder)) return WriteFailure::noFolder;
    return WriteFailure::other;
}

ReadFailure readFailureOf(os::Error error) {
    return isOneOf(error, os::kErrors.nothingToRead) ? ReadFailure::Missing
                                                     : ReadFailure::Unreadable;
}

WriteFailure creationFailureOf(os::Error error, const os::Folder* folder, const std::string& path) {
    const WriteFailure failure = writeFailureOf(error);
    const bool couldBeInodes =
        failure == WriteFailure::diskFull || failure == WriteFailure::noFolder;
    return couldBeInodes && os::noInodesLeft(folder, path) ? WriteFailure::noInodes : failure;
}

}  // namespace lansong
