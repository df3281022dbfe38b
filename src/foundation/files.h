// Whole-file reads and writes, one-level folders and the folders the program asks the system
// for. Paths are Text in the logic's form (see native_path.h). Failures show only in results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

// True when a file or folder of exactly that name exists ("*" and "?" are plain characters).
// A path that ends in a separator gives false.
[[nodiscard]] bool fileExists(const Text& path);

// Creates one folder; the parent must exist. False when it exists, the parent is missing or the
// name is refused. A trailing separator is accepted.
[[nodiscard]] bool createFolder(const Text& path);
// Creates one folder unless a folder of that name is there. True when it is there afterwards.
[[nodiscard]] bool ensureFolder(const Text& path);

// Whether the folder holds anything but folders; false for a missing folder.
[[nodiscard]] bool folderHoldsFiles(const Text& path);

// The whole file; empty for an empty path, a missing or unreadable file, or an empty file.
Bytes readFile(const Text& path);

// The whole file or nothing: the parts are written under a temporary name in the same folder,
// which then replaces the file. Empty Bytes make an empty file. False when it can't be written.
[[nodiscard]] bool writeFile(const Text& path, const Bytes& content);
[[nodiscard]] bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts);

// `from` copied whole to `to`, or nothing; false when it could not be.
[[nodiscard]] bool copyFile(const Text& from, const Text& to);
// Why a file could not be written.
enum class WriteFailure {
    none,        // it was written
    diskFull,    // no space left, or over the quota
    permission,  // the folder or file may not be written, or the file system is read-only
    noFolder,    // the folder it goes into is not there
    other,       // anything else (a folder of that name in the way, a refused name, ...)
};
// writeFile, saying why it failed.
[[nodiscard]] WriteFailure writeFileWithReason(const Text& path, const Bytes& content);

// A file written in pieces under a temporary name beside its target, then put in place whole
// (or thrown away). `fd` is -1 when the temporary file could not be made; `error` is the
// system's error number of the step that failed.
struct PartFile {
    std::string temporary;  // native path
    int fd = -1;
    int error = 0;
};
[[nodiscard]] PartFile startPartFile(const Text& path);
[[nodiscard]] bool writePart(PartFile& part, const std::uint8_t* data, std::size_t length);
// Empties the file for a new start.
[[nodiscard]] bool rewindPart(PartFile& part);
// Closes the file (if still open) and renames it onto `path`; the temporary file is gone
// either way.
[[nodiscard]] WriteFailure finishPartFile(PartFile& part, const Text& path);
// Why a part file could not be started or written.
WriteFailure partFailure(const PartFile& part);
// Closes the file if open and removes it.
void discardPartFile(PartFile& part);

// The current directory; empty when the system can't say.
Text workingDirectory();
// The user's home folder; stands in wherever a Windows drive root would be the fallback.
Text homeDirectory();
// The program's folder of the user's own settings, ending in a separator: "lansong" in
// $XDG_CONFIG_HOME, or in ~/.config. It is not created here.
Text configDirectory();
// Stands in for the Windows folder: the program's folder in the user's data folder, ending in
// a separator. It is not created here.
Text windowsDirectory();

}  // namespace lansong
