// A file read whole, held to a cap however it grows meanwhile. Internal to the foundation's
// files.
#pragma once

#include <cstddef>
#include <utility>

#include "foundation/file_system_calls.h"
#include "foundation/files.h"

namespace lansong {

// An open file, closed when this goes.
class OpenFile {
public:
    explicit OpenFile(os::File file) : file_(file) {}
    ~OpenFile() {
        if (file_ >= 0) static_cast<void>(os::closeFile(file_));
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    os::File get() const { return file_; }

private:
    os::File file_;
};

// What was opened to read, read whole: at most `maxBytes` of a regular file.
FileContent readWhole(const os::OpenedToRead& opened, std::size_t maxBytes);
// The same into text: the text is made the file's size and read into, then cut at its first
// zero byte, with no second copy of a large file on the way.
TextContent readWholeAsText(const os::OpenedToRead& opened, std::size_t maxBytes);

}  // namespace lansong
