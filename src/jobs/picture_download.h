// Fetching one picture into one file, the same way for every worker: a failed fetch writes
// nothing and is counted, so a later run tries it again.
#pragma once

#include "foundation/text.h"
#include "jobs/line_context.h"

namespace lansong {

// Fetches `address` and writes the body whole to `path`. True when the file was written;
// otherwise the failure is reported and the job's failure count goes up.
bool downloadPicture(LineContext& line, const Text& address, const Text& path);

// Whether a name taken from an address can be a file name in its folder.
bool isUsableFileName(const Text& name);

// The piece after the last "/", a "/" at the very end being ignored.
Text lastSegment(const Text& address);
// lastSegment cut after its last backslash, so that the file stays in the folder it is
// written to, with its control characters as spaces: the name a picture gets from its address.
Text fileNameOfAddress(const Text& address);

}  // namespace lansong
