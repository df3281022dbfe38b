// Whole-file reads and writes, one-level folders and the folders the program asks the system
// for. Paths are Text in the logic's form (see native_path.h). Failures show only in results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

// The most a read takes, like the cap on an HTTP body: a file is read whole into memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
// A list of lines (addresses, file names) the user names: a million lines fit.
inline constexpr std::size_t kMaxListFileBytes = std::size_t{64} << 20;

// Why a read gave nothing.
enum class ReadFailure { None, Missing, NotARegularFile, TooLarge, Unreadable };

struct FileContent {
    Bytes bytes;
    ReadFailure failure = ReadFailure::None;
};

// A file read straight into text: its bytes up to the first zero byte (as textOfBytes), with
// no second copy of a large file on the way.
struct TextContent {
    Text text;
    std::size_t bytes = 0;  // the file's bytes, zero bytes and all
    ReadFailure failure = ReadFailure::None;
};

// `from` copied whole to `to`, or nothing; false when it could not be.
[[nodiscard]] bool copyFile(const Text& from, const Text& to);
// What `read` gives (it fills the buffer and returns the bytes it put there, 0 at the end, below 0
// on an error) written whole to `to` through a part file, or nothing.
[[nodiscard]] bool copyThroughPart(const Text& to,
                                   const std::function<long(std::uint8_t*, std::size_t)>& read);
// Why a file could not be written.
enum class WriteFailure {
    none,        // it was written
    diskFull,    // no space left, or over the quota
    noInodes,    // no room for one more file or folder: the file system's inodes are used up
    permission,  // the folder or file may not be written, or the file system is read-only
    noFolder,    // the folder it goes into is not there
    other,       // anything else (a folder of that name in the way, a refused name, ...)
};

namespace os {
class Folder;
}
class UnnamedPart;

// A file written in pieces beside its target, then put in place whole (or thrown away). Where
// the file system allows (Linux), it has no name until it is put in place, so that nothing of it
// outlives the process; elsewhere it is written under a temporary name and renamed. `fd` is -1
// when it could not be made, and once closed; `error` is the system's error number of the step
// that failed (errno, or GetLastError on Windows, where `fd` is the C runtime's descriptor of the
// file's handle).
struct PartFile {
    // Its native path (its name alone, for one named as it waited); empty while it has no name.
    std::string temporary;
    int fd = -1;
    int error = 0;
    bool noInodes = false;  // it could not be made for want of an inode
    // The folder that holds it, held open (on Windows with the folders on its way, so that none
    // of them can be renamed or replaced): it is renamed and removed there rather than by path,
    // even when the folder's path has since been made to lead elsewhere. None once it is
    // finished or discarded.
    std::shared_ptr<const os::Folder> folder;
    // A file with no name: the one owner of its descriptor, which stays open after
    // closePartFile (the file would be gone) and is closed once the last copy of this part lets
    // go of it. None for a named one, and once finished or discarded.
    std::shared_ptr<UnnamedPart> unnamed;
};

// A file held open to add to at its end (a job's record), made by FolderTree::openToAppend.
// Closed when it goes, or by close().
class AppendingFile {
public:
    AppendingFile() = default;
    ~AppendingFile() { close(); }
    AppendingFile(AppendingFile&& other) noexcept;
    AppendingFile& operator=(AppendingFile&& other) noexcept;
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    bool isOpen() const { return handle_ != kClosed; }
    // Adds `bytes` in one write, readable by every reader at once; with `waitForDisk`, returns
    // once the system has them on the disk, with all written before them.
    [[nodiscard]] WriteFailure append(const Bytes& bytes, bool waitForDisk);
    // Takes the lock named `key` on the file for as long as it stays open; false when another
    // open of it holds that lock. The system lets go of it when the holder ends, however.
    [[nodiscard]] bool lockExclusively(std::uint64_t key);
    void close();

private:
    friend class FolderTree;
    static constexpr std::intptr_t kClosed = -1;
    // Locks lie far past any end the file reaches, so that they hold back no read or write.
    static constexpr std::uint64_t kLockBase = std::uint64_t{1} << 40;
    static constexpr std::uint64_t kLockRange = std::uint64_t{1} << 30;
    std::intptr_t handle_ = kClosed;  // a descriptor (on Windows the C runtime's, of its handle)
};

// The operations on the files and folders the program makes. Below `base` (the folder the user
// chose, opened as the system resolves it, links and all) every level is opened one at a time
// and never through a symlink, and "." and ".." are refused, so nothing below the base is
// reached through a link that someone planted there. A path that is not below the base (and
// every path, when the base is empty) is resolved by the system up to its last name; the last
// name is never followed when it is a symlink.
//
// A tree and its copies remember the folders ensureFolder made or found, the system's form of
// the folders they reached and those still to be made and, on POSIX, the base as first opened
// and the last folders below it they walked to, held open, so that none of them is worked out
// or walked again for each file of a folder. Each folder is walked to as above once; the tree
// then goes on in the folder it holds, wherever it is moved, so nothing put at its name later
// (a link) is reached. Windows holds folders only for an operation or a part file (the user
// could not rename or remove one held). A folder that went missing since is made again, and the
// base opened anew, once an operation below the base found a level it had reached missing. A
// file system that refused a part file with no name is asked no more: the tree's part files
// are named ones from then on.
class FolderTree {
public:
    explicit FolderTree(Text base = Text());

    // True when a file, folder or link of exactly that name exists ("*" and "?" are plain
    // characters). A path that ends in a separator gives false.
    [[nodiscard]] bool fileExists(const Text& path) const;
    // Creates one folder; the parent must exist. True when it is made, false when anything of
    // that name exists. A trailing separator is accepted.
    [[nodiscard]] bool createFolder(const Text& path) const;
    // Creates one folder unless a folder of that name is there. True when a folder (not a link
    // to one) is there afterwards. A folder that was there already is rid of the temporary
    // files that a killed run of the program left in it. Asked again for a folder it made or
    // found, the tree answers from memory.
    [[nodiscard]] bool ensureFolder(const Text& path) const;
    // A regular file whole, not through a symlink; a FIFO or device is refused without waiting
    // on it.
    FileContent readFile(const Text& path, std::size_t maxBytes = kMaxFileBytes) const;
    // The whole file or nothing: the parts are written under a temporary name in the same
    // folder, which then replaces the file (a symlink of that name is replaced, not followed).
    // Empty Bytes make an empty file. False when it can't be written.
    [[nodiscard]] bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts) const;
    // The same, saying why it failed.
    [[nodiscard]] WriteFailure writeFileWithReason(const Text& path,
                                                   std::initializer_list<const Bytes*> parts) const;
    // A part file for `path` in the folder that will hold it, reached as the other operations
    // reach it; the part file keeps that folder, so that it is put in place (or removed) there
    // even when the folder's path has since been made to lead elsewhere.
    [[nodiscard]] PartFile startPartFile(const Text& path) const;
    // Opens the file to add to its end, made when missing (its name then on the disk before
    // this returns), never through a symlink; `file` is open when it returns none.
    [[nodiscard]] WriteFailure openToAppend(const Text& path, AppendingFile& file) const;

    // What the tree and its copies remember; shared, and safe to use from several threads.
    struct Memo;

private:
    // Reaches the folder that will hold a part file made elsewhere the way this tree does.
    friend WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files, const Text& path);
    // ensureFolder's work on the disk.
    [[nodiscard]] bool makeOrFindFolder(const Text& path) const;

    Text base_;
    std::shared_ptr<Memo> memo_;  // none without a base
};

// The same, for paths resolved by the system up to their last name.
[[nodiscard]] bool fileExists(const Text& path);
[[nodiscard]] bool createFolder(const Text& path);
[[nodiscard]] bool ensureFolder(const Text& path);
[[nodiscard]] bool writeFile(const Text& path, const Bytes& content);
[[nodiscard]] bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts);

// writeFile, saying why it failed.
[[nodiscard]] WriteFailure writeFileWithReason(const Text& path, const Bytes& content);
// Whether the folder holds anything but folders; false for a missing folder.
[[nodiscard]] bool folderHoldsFiles(const Text& path);
// A file the user names (a dropped list, a data package): a symlink is followed, but only a
// regular file is read, at most `maxBytes` of it; a FIFO or device is refused without waiting.
FileContent readUserFile(const Text& path, std::size_t maxBytes = kMaxFileBytes);
// Its bytes; empty for an empty path, a missing, unreadable, refused or empty file.
Bytes readFile(const Text& path);

[[nodiscard]] PartFile startPartFile(const Text& path);
[[nodiscard]] bool writePart(PartFile& part, const std::uint8_t* data, std::size_t length);
// Empties the file for a new start.
[[nodiscard]] bool rewindPart(PartFile& part);
// Ends its writing; it stays for finishPartFile or discardPartFile. A named file is closed; one
// with no name keeps its descriptor, unless too many such wait already: it is named then.
void closePartFile(PartFile& part);
// Closes the file (if still open) and puts it in place as `path` (as `path`'s last name in the
// part file's folder, when a FolderTree made it), replacing a file or a link of that name, never
// a folder, and never following a link; the part file is gone either way.
[[nodiscard]] WriteFailure finishPartFile(PartFile& part, const Text& path);
// The same for a part file made in another folder (a download fetched ahead of its folder): it
// is moved to `path`, reached through `files` as every write there is; gone either way.
[[nodiscard]] WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files,
                                            const Text& path);
// Why a part file could not be started or written.
WriteFailure partFailure(const PartFile& part);
// Closes the file if open and removes it.
void discardPartFile(PartFile& part);
// Removes every temporary file this process has under way (part files and whole files being
// written), and makes none from then on: for an end at a signal, just before the process exits.
void removeOwnTemporaryFiles();
// The part file's content so far, read back whole (at most maxBytes), never through a
// symlink; it stays where it is.
FileContent readPartFile(const PartFile& part, std::size_t maxBytes = kMaxFileBytes);
// The same, as text.
TextContent readPartFileAsText(const PartFile& part);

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
