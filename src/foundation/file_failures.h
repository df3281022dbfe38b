// What a system's error number means to the file protocol: the failure a caller is told.
// Internal to the foundation's files.
#pragma once

#include <string>

#include "foundation/file_system_calls.h"
#include "foundation/files.h"

namespace lansong {

// Nothing of that name.
bool isNotFound(os::Error error);
WriteFailure writeFailureOf(os::Error error);
ReadFailure readFailureOf(os::Error error);
// Why a file could not be made in `folder` (none: the one at `path`). Out of inodes, the system
// says "no space", and a folder that could not be made shows later as a missing one: both are
// named for what they are.
WriteFailure creationFailureOf(os::Error error, const os::Folder* folder, const std::string& path);

}  // namespace lansong
