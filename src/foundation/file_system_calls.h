// What each system gives the file protocol of files.h: folders held open, the files and folders
// named below them (a link never followed where a call says so), and the few calls around them.
// The protocol is written once over these (files.cpp, part_files.cpp, folder_walk.cpp,
// temporary_files.cpp, whole_reads.cpp, file_failures.cpp); foundation/posix/ and
// foundation/win32/ each give them with their own system's calls, and nothing else of it.
//
// Names and paths are native (nativePath's form, UTF-8). An Error is the system's number for
// what failed (errno, or GetLastError on Windows); 0 is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "foundation/files.h"

namespace lansong::os {

using Error = int;

// A folder held open: on POSIX its descriptor; on Windows its handle, its path, and the folders
// it was reached through, held too, so that none of them can be renamed or replaced meanwhile.
class Folder;
using HeldFolder = std::shared_ptr<const Folder>;

// An open file: its descriptor (on Windows the C runtime's descriptor of its handle); below 0
// for none.
using File = int;

// --- paths and errors

// The characters that separate names in a native path; the first is the one nativePath writes.
const char* separators();
// A drive ("C:" on Windows; never on POSIX): it names no entry, and as a folder it is its root.
bool isDrive(const std::string& name);

// What the system's error numbers mean to the protocol (file_failures.h names the failures).
struct ErrorNumbers {
    Error invalidName;                     // a path that names no file
    Error cancelled;                       // the process is ending
    std::span<const Error> notFound;       // nothing of that name; the first stands for them all
    std::span<const Error> noSpace;        // the disk or the quota is full
    std::span<const Error> refused;        // not allowed, or the file system is read-only
    std::span<const Error> noFolder;       // a folder on the way is missing, or no folder
    std::span<const Error> nothingToRead;  // to a reader, nothing is there
};
extern const ErrorNumbers kErrors;

// Whether the file system of `folder` (or, with none, of the folder at `path`) has no inode left
// for a new file; never where there is no such limit.
bool noInodesLeft(const Folder* folder, const std::string& path);

// Whether a folder may stay held open from one operation to the next. Windows holds no folder
// longer than an operation or a part file needs it: the user could not rename or remove it.
bool foldersStayOpen();

// --- folders

// The folder at `path`, resolved as the system resolves it, links and all; none with `error`.
HeldFolder openFolder(const std::string& path, Error& error);
// The folder `name` in `parent`: a folder itself, never a link (nor on Windows a junction).
HeldFolder openLevel(const HeldFolder& parent, const std::string& name, Error& error);
// Whether anything (a link included, not followed) has that name.
bool entryExists(const Folder& folder, const std::string& name);
// Whether a folder itself, not a link to one, has that name.
bool isFolderItself(const Folder& folder, const std::string& name);
// 0 when it is made; `alreadyThere` says whether anything of that name was in the way.
Error makeFolder(const Folder& folder, const std::string& name, bool& alreadyThere);
// Each entry but "." and "..", until `each` returns false; `isFolder`: a folder itself, not a
// link to one.
void listFolder(const Folder& folder,
                const std::function<bool(const std::string& name, bool isFolder)>& each);

// --- files

// A new file to write, where nothing had that name; readers may open it while it is written.
File createNew(const Folder& folder, const std::string& name, Error& error);
struct OpenedToRead {
    File file = -1;
    ReadFailure failure = ReadFailure::None;
};
// A regular file to read, never through a link; anything else (a FIFO, a device) is refused
// without waiting on it.
OpenedToRead openToRead(const Folder& folder, const std::string& name);
// The same for a path the user named: links are followed.
OpenedToRead openUserFile(const std::string& path);
// A file to add to at its end, made when missing (its name on the disk before this returns),
// never through a link, only a regular file; `hidden` asks that Explorer not show it.
File openToAppend(const Folder& folder, const std::string& name, bool hidden, Error& error);

// Whether an open file may be read whole (a regular file of at most `maxBytes`), and its size.
ReadFailure sizeToRead(File file, std::size_t maxBytes, std::size_t& size);
// The bytes read into `buffer`, 0 at the end, below 0 on an error.
long readSome(File file, void* buffer, std::size_t size);
Error writeAll(File file, const std::uint8_t* data, std::size_t length);
// Empties the file and starts it again from its beginning.
Error emptyFile(File file);
// Returns once the system has what was written on the disk.
Error syncFile(File file);
// Takes the lock of one byte at `offset` for as long as the file is open; false when another
// open of it holds it.
bool lockByte(File file, std::uint64_t offset);
Error closeFile(File file);

// Renames `from` in `fromFolder` to `to` in `toFolder`, replacing a file or a link of that name
// (never what a link points to); a folder of that name is not replaced.
Error renameInto(const Folder& fromFolder, const std::string& from, const Folder& toFolder,
                 const std::string& to);
void removeFile(const Folder& folder, const std::string& name);

// --- files with no name yet

// A new file to write and read in `folder` with no name in it yet: it goes with its last
// descriptor unless linkUnnamed names it first, so a killed process leaves nothing of it. None
// with `unavailable` where the system or the folder's file system has no such files (always on
// Windows); none with `error` where a named file would fail too (no space, the folder gone).
File createUnnamed(const Folder& folder, bool& unavailable, Error& error);
// Gives the unnamed file `file` the name `name` in `folder`, which must be on its file system;
// `alreadyThere` says that something had that name, which is left as it was.
Error linkUnnamed(File file, const Folder& folder, const std::string& name, bool& alreadyThere);
// The open file `file` opened again to be read from its beginning, as a file with no name can
// only be.
OpenedToRead reopenToRead(File file);
// From now on (or again, with false) createUnnamed answers "not available", as on a file system
// without such files: the tests show the way without them so.
void refuseUnnamedFiles(bool refuse);

// --- processes

unsigned long processId();
// Whether another process of that number runs.
bool processRuns(unsigned long pid);

}  // namespace lansong::os
