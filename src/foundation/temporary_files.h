// The program's own temporary files (".lansong-PID-RUN-N.part", part_names.h) in the folders it
// writes: those this process has under way, so that an end at a signal removes them, and those
// that killed runs left behind, swept when a folder is found again. A part file with no name
// (part_files.cpp) needs neither: it goes with the process. Internal to the foundation's files.
#pragma once

#include <string>

#include "foundation/file_system_calls.h"

namespace lansong {

// A new name for a temporary file of this process.
std::string temporaryName();

// Makes the temporary file `name` in `folder` to write and remembers it until forgotten; none,
// with os::kErrors.cancelled, once the process is ending.
os::File makeTemporaryFile(const os::HeldFolder& folder, const std::string& name, os::Error& error);
// Gives the unnamed file `file` the temporary name `name` in `folder` and remembers it, as
// makeTemporaryFile does; os::kErrors.cancelled once the process is ending.
os::Error nameTemporaryFile(const os::HeldFolder& folder, const std::string& name, os::File file);
// Once the file is renamed into place or removed.
void forgetTemporaryFile(const os::Folder& folder, const std::string& name);
// Whether the process is ending (removeOwnTemporaryFiles ran): no file is made or put in place
// from then on.
bool processEnding();

// Removes the temporary files of runs of the program that no longer run, in the folder `name`
// of `holder` and in its subfolders two levels down, never through a link. Those of a live
// process, this one included, are left alone.
void removeStaleTemporaryFiles(const os::HeldFolder& holder, const std::string& name);

}  // namespace lansong
