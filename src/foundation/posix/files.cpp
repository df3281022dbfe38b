#include "foundation/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/folder_memo.h"
#include "foundation/native_path.h"
#include "foundation/part_names.h"

namespace lansong {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.release();
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A native path as the operations walk it: the folder `base`, opened as the system resolves
// it, then `levels` one at a time without following a symlink, then the last `name`.
struct Route {
    bool usable = false;
    std::string base;
    // The base as the tree holds it open, when the route is below it; else `base` is opened.
    std::shared_ptr<Descriptor> heldBase;
    // What the tree remembers, when the route is below its base.
    FolderTree::Memo* memo = nullptr;
    std::vector<std::string> levels;
    std::string name;
    bool endsWithSeparator = false;
};

bool endsWithSeparator(const Text& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Removes trailing "/" (but keeps a lone root) and says whether there were any.
bool cutTrailingSeparators(std::string& native) {
    bool cut = false;
    while (native.size() > 1 && native.back() == '/') {
        native.pop_back();
        cut = true;
    }
    return cut;
}

// The path resolved by the system up to its last name.
Route plainRoute(const Text& path) {
    Route route;
    std::string native = nativePath(path);
    route.endsWithSeparator = cutTrailingSeparators(native);
    if (native.empty() || native == "/") return route;
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        route.base = ".";
        route.name = native;
    } else {
        route.base = slash == 0 ? "/" : native.substr(0, slash);
        route.name = native.substr(slash + 1);
    }
    route.usable = true;
    return route;
}

// How much of `path` names its folders: up to its last separator, which must be one of its
// own (not the second byte of a character).
std::size_t folderPartLength(const Text& path) {
    std::size_t length = 0;
    for (std::size_t p = 0; p < path.size(); p += characterLength(path, p)) {
        if (path[p] == '\\' || path[p] == '/') length = p + 1;
    }
    return length;
}

// nativePath of a path below the base; its folders are converted once per tree.
std::string nativeBelow(const Text& relative, FolderTree::Memo* memo) {
    const std::size_t cut = memo != nullptr ? folderPartLength(relative) : 0;
    if (cut == 0) return nativePath(relative);
    // Names are converted one by one, so the folders' form and the last name's join as the
    // whole path's would.
    return memo->nativeFolder(relative.substr(0, cut), nativePath) +
           nativePath(relative.substr(cut));
}

// `relative` below `base`: every name of it is walked, and none may climb.
Route routeBelow(const Text& base, const Text& relative, FolderTree::Memo* memo) {
    Route route;
    route.base = memo != nullptr ? memo->nativeBase(base, nativePath) : nativePath(base);
    if (route.base.empty()) route.base = ".";
    if (memo != nullptr) {
        route.memo = memo;
        route.heldBase = std::static_pointer_cast<Descriptor>(memo->heldBase([&route] {
            auto held = std::make_shared<Descriptor>(
                ::open(route.base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            return held->valid() ? std::shared_ptr<void>(held) : std::shared_ptr<void>();
        }));
    }
    std::string native = nativeBelow(relative, memo);
    route.endsWithSeparator = cutTrailingSeparators(native);
    std::size_t from = 0;
    while (from <= native.size()) {
        std::size_t slash = native.find('/', from);
        if (slash == std::string::npos) slash = native.size();
        const std::string name = native.substr(from, slash - from);
        if (name == "." || name == "..") return route;
        if (!name.empty()) route.levels.push_back(name);
        from = slash + 1;
    }
    if (route.levels.empty()) return route;
    route.name = route.levels.back();
    route.levels.pop_back();
    route.usable = true;
    return route;
}

// The levels of a route down to level `count`, as the memo names a folder.
std::string levelsKey(const Route& route, std::size_t count) {
    std::string key;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) key += '/';
        key += route.levels[i];
    }
    return key;
}

// The folder that holds the route's last name; null when a level is missing, is no folder or
// is a symlink (errno says why). Below a tree's base each level is walked to once and then held
// for the tree, so that the files of a folder don't walk its path again; a level that the tree
// reached before and is missing now makes it forget what it holds.
std::shared_ptr<Descriptor> openHolder(const Route& route) {
    const auto openLevel = [](int parent, const std::string& level) {
        return std::make_shared<Descriptor>(
            ::openat(parent, level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    };
    FolderTree::Memo* const memo = route.heldBase ? route.memo : nullptr;
    std::shared_ptr<Descriptor> folder;
    std::size_t next = 0;
    if (!route.heldBase) {
        folder = std::make_shared<Descriptor>(
            ::open(route.base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    } else {
        folder = route.heldBase;
        for (std::size_t count = route.levels.size(); memo != nullptr && count > 0; --count) {
            std::shared_ptr<void> held = memo->heldFolder(levelsKey(route, count));
            if (held) {
                folder = std::static_pointer_cast<Descriptor>(held);
                next = count;
                break;
            }
        }
    }
    for (; next < route.levels.size(); ++next) {
        const std::string key = memo != nullptr ? levelsKey(route, next + 1) : std::string();
        if (memo != nullptr && memo->knownMissing(key)) {
            errno = ENOENT;
            return nullptr;
        }
        folder = openLevel(folder->get(), route.levels[next]);
        if (folder->valid()) {
            if (memo != nullptr) memo->holdFolder(key, folder);
            continue;
        }
        const int error = errno;
        if (memo != nullptr && memo->wasReached(key)) {
            memo->forgetFolders();
        } else if (memo != nullptr && error == ENOENT) {
            memo->markMissing(key);
        }
        errno = error;
        return nullptr;
    }
    if (!folder->valid()) return nullptr;
    return folder;
}

// The route's last name is a folder the tree made or found.
void markFolderReached(const Route& route) {
    if (route.memo == nullptr) return;
    const std::string key = levelsKey(route, route.levels.size());
    route.memo->markReached(key.empty() ? route.name : key + "/" + route.name);
}

// After a file could not be made in the held folder: a folder that is gone forgets the tree's
// memory, so that it is made again.
void forgetGoneFolder(const Route& route, int error) {
    if (route.memo != nullptr && error == ENOENT) route.memo->forgetFolders();
    errno = error;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// The last name of a native path.
std::string lastNameOf(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string temporaryName() {
    return partFileName(static_cast<unsigned long>(::getpid()));
}

// The temporary files of this process that are under way, each by the folder descriptor that
// holds it and its name (or -1 and its path), so that an end at a signal can remove them. From
// then on none is made: a worker still running can't leave a new one behind.
class OwnTemporaries {
public:
    // The descriptor `make` opened for the file (-1 when it failed), remembered; -1 with errno
    // ECANCELED once the process is ending.
    template <typename Make>
    int made(int folder, const std::string& name, Make make) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ending_) {
            errno = ECANCELED;
            return -1;
        }
        const int fd = make();
        if (fd >= 0) files_.emplace(folder, name);
        return fd;
    }
    // Before the folder's descriptor is closed, so that the pair names no other folder later.
    void forget(int folder, const std::string& name) {
        const std::lock_guard<std::mutex> lock(mutex_);
        files_.erase({folder, name});
    }
    void removeAll() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        for (const auto& [folder, name] : files_) {
            if (folder >= 0) {
                ::unlinkat(folder, name.c_str(), 0);
            } else {
                ::unlink(name.c_str());
            }
        }
        files_.clear();
    }

private:
    std::mutex mutex_;
    bool ending_ = false;
    std::set<std::pair<int, std::string>> files_;
};

// Never destroyed: a worker may still finish a file while the process exits.
OwnTemporaries& ownTemporaries() {
    static OwnTemporaries* const temporaries = new OwnTemporaries;
    return *temporaries;
}

pid_t pidOfTemporaryName(const std::string& name) {
    return static_cast<pid_t>(pidOfPartFileName(name));
}

// How deep below a folder found again its killed runs' temporary files are looked for: a job
// folder holds them in its item folders' section folders, and a job folder is what a later job
// or a continued one finds again.
constexpr int kStaleSearchDepth = 2;

bool isSubfolder(int folder, const dirent& entry) {
    const std::string name = entry.d_name;
    if (name == "." || name == "..") return false;
    if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
    struct stat info {};
    return ::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// Removes the temporary files of runs of the program that no longer run (a killed run leaves
// them behind), in the folder and in its subfolders `depth` levels down, never through a
// symlink. Those of a live process, this one included, are left alone.
void removeStaleTemporaryFiles(int holder, const std::string& folderName,
                               int depth = kStaleSearchDepth) {
    const int fd =
        ::openat(holder, folderName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return;
    }
    std::vector<std::string> stale;
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t pid = pidOfTemporaryName(entry->d_name);
        if (pid <= 0) {
            if (depth > 0 && isSubfolder(::dirfd(folder), *entry))
                subfolders.emplace_back(entry->d_name);
            continue;
        }
        // A thread's number answers kill() like a process's: one of this process's threads
        // holds the number now, so the run that had it has ended.
        const auto runs = [](unsigned long other) {
            if (::access(("/proc/self/task/" + std::to_string(other)).c_str(), F_OK) == 0) {
                return false;
            }
            return !(::kill(static_cast<pid_t>(other), 0) != 0 && errno == ESRCH);
        };
        if (isStalePartFileName(entry->d_name, static_cast<unsigned long>(::getpid()), runs)) {
            stale.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : stale) ::unlinkat(::dirfd(folder), name.c_str(), 0);
    for (const std::string& name : subfolders)
        removeStaleTemporaryFiles(::dirfd(folder), name, depth - 1);
    ::closedir(folder);
}

ReadFailure failureOfStat(const struct stat& info, std::size_t maxBytes) {
    if (!S_ISREG(info.st_mode)) return ReadFailure::NotARegularFile;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return ReadFailure::TooLarge;
    return ReadFailure::None;
}

// Whether an opened file may be read whole (a regular file of at most `maxBytes`), and its size.
ReadFailure openedFileToRead(int fd, std::size_t maxBytes, std::size_t& size) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return ReadFailure::Unreadable;
    size = static_cast<std::size_t>(info.st_size);
    return failureOfStat(info, maxBytes);
}

// Reads an opened file whole, once it is known to be a regular file of at most `maxBytes`.
FileContent readOpened(int fd, std::size_t maxBytes) {
    FileContent content;
    std::size_t size = 0;
    content.failure = openedFileToRead(fd, maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    content.bytes.reserve(size);
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            content.bytes.clear();
            content.failure = ReadFailure::Unreadable;
            break;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the cap all the same.
        if (content.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            content.bytes.clear();
            content.failure = ReadFailure::TooLarge;
            break;
        }
        content.bytes.insert(content.bytes.end(), buffer, buffer + got);
    }
    return content;
}

// readOpened into text: the text is made the file's size and read into, then cut at its first
// zero byte.
TextContent readOpenedAsText(int fd, std::size_t maxBytes) {
    TextContent content;
    std::size_t size = 0;
    content.failure = openedFileToRead(fd, maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    constexpr std::size_t kPiece = 65536;
    // One piece more than the size, so that the end is seen without growing the text.
    content.text.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        // A file that grows while it is read is held to the cap all the same.
        if (filled == content.text.size()) {
            if (filled > maxBytes) {
                content = TextContent{Text(), 0, ReadFailure::TooLarge};
                return content;
            }
            content.text.resize(filled + kPiece);
        }
        const ssize_t got = ::read(fd, content.text.data() + filled, content.text.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            content = TextContent{Text(), 0, ReadFailure::Unreadable};
            return content;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > maxBytes) {
        content = TextContent{Text(), 0, ReadFailure::TooLarge};
        return content;
    }
    content.bytes = filled;
    content.text.resize(std::min(filled, content.text.find('\0')));
    return content;
}

ReadFailure failureOfErrno(int error) {
    return error == ENOENT || error == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable;
}

Text folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? textOfNativePath(value) : Text();
}

WriteFailure writeFailureOf(int error) {
    switch (error) {
        case 0:
            return WriteFailure::none;
        case ENOSPC:
        case EDQUOT:
            return WriteFailure::diskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return WriteFailure::permission;
        case ENOENT:
        case ENOTDIR:
            return WriteFailure::noFolder;
        default:
            return WriteFailure::other;
    }
}

// Below the base when the path starts with it and a separator follows it.
Route routeOf(const Text& base, const Text& path, FolderTree::Memo* memo) {
    if (path.empty()) return Route();
    const bool below =
        !base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
        (endsWithSeparator(base) || path[base.size()] == '\\' || path[base.size()] == '/');
    return below ? routeBelow(base, path.substr(base.size()), memo) : plainRoute(path);
}

// Whether the file system of the folder (a descriptor, or else a path) has no inode left.
// Some file systems keep no count of them (f_files is 0).
bool noInodesLeft(int folder, const std::string& path) {
    struct statvfs info {};
    const int got = folder >= 0 ? ::fstatvfs(folder, &info) : ::statvfs(path.c_str(), &info);
    return got == 0 && info.f_files > 0 && info.f_favail == 0;
}

// Why a file could not be made in a folder. Out of inodes, the system says "no space", and a
// folder that could not be made shows later as a missing one: both are named for what they are.
WriteFailure creationFailureOf(int error, int folder, const std::string& path) {
    const WriteFailure failure = writeFailureOf(error);
    const bool couldBeInodes = error == ENOSPC || failure == WriteFailure::noFolder;
    return couldBeInodes && noInodesLeft(folder, path) ? WriteFailure::noInodes : failure;
}

}  // namespace

bool FolderTree::fileExists(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return false;
    const auto holder = openHolder(route);
    struct stat info {};
    return holder && ::fstatat(holder->get(), route.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderTree::createFolder(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable) return false;
    const auto holder = openHolder(route);
    if (!holder || ::mkdirat(holder->get(), route.name.c_str(), 0777) != 0) return false;
    struct stat info {};
    if (::fstatat(holder->get(), route.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return false;
    }
    markFolderReached(route);
    return true;
}

bool FolderTree::makeOrFindFolder(const Text& path) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable) return false;
    const auto holder = openHolder(route);
    if (!holder) return false;
    const bool made = ::mkdirat(holder->get(), route.name.c_str(), 0777) == 0;
    if (!made && errno != EEXIST) return false;
    // Made or found, it must be a folder itself, not a link to one.
    struct stat info {};
    if (::fstatat(holder->get(), route.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return false;
    }
    if (!made) removeStaleTemporaryFiles(holder->get(), route.name);
    markFolderReached(route);
    return true;
}

FileContent FolderTree::readFile(const Text& path, std::size_t maxBytes) const {
    FileContent content;
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) {
        content.failure = ReadFailure::Missing;
        return content;
    }
    const auto holder = openHolder(route);
    if (!holder) {
        content.failure = failureOfErrno(errno);
        return content;
    }
    // Looked at first, so that a FIFO or device is not even opened.
    struct stat info {};
    if (::fstatat(holder->get(), route.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        content.failure = failureOfErrno(errno);
        return content;
    }
    content.failure = failureOfStat(info, maxBytes);
    if (content.failure != ReadFailure::None) return content;
    const Descriptor file(::openat(holder->get(), route.name.c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        content.failure = errno == ELOOP ? ReadFailure::NotARegularFile : failureOfErrno(errno);
        return content;
    }
    return readOpened(file.get(), maxBytes);
}

WriteFailure FolderTree::writeFileWithReason(const Text& path,
                                             std::initializer_list<const Bytes*> parts) const {
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    const auto holder = openHolder(route);
    if (!holder) return creationFailureOf(errno, -1, route.base);
    const int folder = holder->get();
    const std::string temporary = temporaryName();
    // The kernel applies the umask to 0666, as for any new file.
    const int fd = ownTemporaries().made(folder, temporary, [&] {
        return ::openat(folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd < 0) {
        forgetGoneFolder(route, errno);
        return creationFailureOf(errno, folder, std::string());
    }
    int error = 0;
    for (const Bytes* part : parts) {
        if (error == 0 && part != nullptr && !writeAll(fd, part->data(), part->size())) {
            error = errno;
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    // rename replaces whatever entry has the name, a symlink included, and never follows it.
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, route.name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) ::unlinkat(folder, temporary.c_str(), 0);
    ownTemporaries().forget(folder, temporary);
    return writeFailureOf(error);
}

WriteFailure FolderTree::openToAppend(const Text& path, AppendingFile& file) const {
    file.close();
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    const auto holder = openHolder(route);
    if (!holder) return creationFailureOf(errno, -1, route.base);
    struct stat info {};
    const bool isNew =
        ::fstatat(holder->get(), route.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
    Descriptor opened(::openat(holder->get(), route.name.c_str(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!opened.valid()) {
        forgetGoneFolder(route, errno);
        return creationFailureOf(errno, holder->get(), std::string());
    }
    if (::fstat(opened.get(), &info) != 0 || !S_ISREG(info.st_mode)) return WriteFailure::other;
    // A new file's name lives in its folder: that goes to the disk too.
    if (isNew) {
        const Descriptor folder(::openat(holder->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.valid()) ::fsync(folder.get());
    }
    file.handle_ = opened.release();
    return WriteFailure::none;
}

WriteFailure AppendingFile::append(const Bytes& bytes, bool waitForDisk) {
    if (!isOpen()) return WriteFailure::other;
    const int fd = static_cast<int>(handle_);
    if (!writeAll(fd, bytes.data(), bytes.size())) return writeFailureOf(errno);
    if (waitForDisk && ::fsync(fd) != 0) return writeFailureOf(errno);
    return WriteFailure::none;
}

bool AppendingFile::lockExclusively(std::uint64_t key) {
    if (!isOpen()) return false;
    // A lock of the open file, not of the process: reading the record again elsewhere in this
    // process (a close of another descriptor) does not let go of it.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kLockBase + key % kLockRange);
    lock.l_len = 1;
    return ::fcntl(static_cast<int>(handle_), F_OFD_SETLK, &lock) == 0;
}

void AppendingFile::close() {
    if (isOpen()) ::close(static_cast<int>(std::exchange(handle_, kClosed)));
}

PartFile FolderTree::startPartFile(const Text& path) const {
    PartFile part;
    const Route route = routeOf(base_, path, memo_.get());
    if (!route.usable || route.endsWithSeparator) {
        part.error = EINVAL;
        return part;
    }
    auto holder = openHolder(route);
    if (!holder) {
        part.error = errno;
        part.noInodes = creationFailureOf(part.error, -1, route.base) == WriteFailure::noInodes;
        return part;
    }
    const int folder = holder->get();
    const std::string name = temporaryName();
    part.fd = ownTemporaries().made(folder, name, [&] {
        return ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
    });
    if (part.fd < 0) {
        part.error = errno;
        forgetGoneFolder(route, part.error);
        part.noInodes =
            creationFailureOf(part.error, folder, std::string()) == WriteFailure::noInodes;
        return part;
    }
    std::string shown = route.base;
    for (const std::string& level : route.levels) shown += "/" + level;
    part.temporary = shown + "/" + name;
    part.folder = folder;
    part.heldFolders = std::move(holder);
    return part;
}

namespace {

// The part file's folder is its tree's, held for it (closed once nothing holds it any more).
void letFolderGo(PartFile& part) {
    part.heldFolders.reset();
    part.folder = -1;
}

}  // namespace

bool folderHoldsFiles(const Text& path) {
    std::string native = nativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    DIR* folder = ::opendir(native.c_str());
    if (folder == nullptr) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(::dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

PartFile startPartFile(const Text& path) {
    PartFile part;
    if (path.empty() || endsWithSeparator(path)) {
        part.error = EINVAL;
        return part;
    }
    const std::string target = nativePath(path);
    const std::size_t slash = target.rfind('/');
    part.temporary = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) +
                     temporaryName();
    part.fd = ownTemporaries().made(-1, part.temporary, [&] {
        return ::open(part.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
    if (part.fd < 0) {
        part.error = errno;
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        part.noInodes = creationFailureOf(part.error, -1, folder) == WriteFailure::noInodes;
    }
    return part;
}

bool writePart(PartFile& part, const std::uint8_t* data, std::size_t length) {
    if (part.fd < 0) return false;
    if (writeAll(part.fd, data, length)) return true;
    part.error = errno;
    return false;
}

bool rewindPart(PartFile& part) {
    return part.fd >= 0 && ::ftruncate(part.fd, 0) == 0 && ::lseek(part.fd, 0, SEEK_SET) == 0;
}

void closePartFile(PartFile& part) {
    if (part.fd >= 0) ::close(part.fd);
    part.fd = -1;
}

WriteFailure finishPartFile(PartFile& part, const Text& path) {
    if (part.noInodes) return WriteFailure::noInodes;
    if (part.temporary.empty()) return writeFailureOf(part.error != 0 ? part.error : EINVAL);
    int error = part.fd >= 0 && ::close(part.fd) != 0 ? errno : 0;
    part.fd = -1;
    if (part.folder >= 0) {
        const std::string temporary = lastNameOf(part.temporary);
        const std::string name = lastNameOf(nativePath(path));
        if (error == 0 && (name.empty() || ::renameat(part.folder, temporary.c_str(), part.folder,
                                                      name.c_str()) != 0)) {
            error = name.empty() ? EINVAL : errno;
        }
        if (error != 0) ::unlinkat(part.folder, temporary.c_str(), 0);
        ownTemporaries().forget(part.folder, temporary);
        letFolderGo(part);
        return writeFailureOf(error);
    }
    if (error == 0 && ::rename(part.temporary.c_str(), nativePath(path).c_str()) != 0) {
        error = errno;
    }
    if (error != 0) ::unlink(part.temporary.c_str());
    ownTemporaries().forget(-1, part.temporary);
    return writeFailureOf(error);
}

WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files, const Text& path) {
    if (part.folder < 0 || part.fd >= 0) {
        // Not held by a folder, or still open: put in place by its own path.
        return finishPartFile(part, path);
    }
    // The folder is reached as every write there is, and the file moves in under its name in
    // one rename (which replaces, and never follows, a link of that name).
    const Route route = routeOf(files.base_, path, files.memo_.get());
    std::shared_ptr<Descriptor> holder;
    int error = EINVAL;
    if (route.usable && !route.endsWithSeparator) {
        holder = openHolder(route);
        error = holder ? 0 : errno;
    }
    const std::string from = lastNameOf(part.temporary);
    if (error == 0 &&
        ::renameat(part.folder, from.c_str(), holder->get(), route.name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        discardPartFile(part);
        return writeFailureOf(error);
    }
    ownTemporaries().forget(part.folder, from);
    letFolderGo(part);
    return WriteFailure::none;
}

WriteFailure partFailure(const PartFile& part) {
    if (part.noInodes) return WriteFailure::noInodes;
    return writeFailureOf(part.error != 0 ? part.error : EIO);
}

void discardPartFile(PartFile& part) {
    if (part.fd >= 0) ::close(part.fd);
    part.fd = -1;
    if (part.folder >= 0) {
        ::unlinkat(part.folder, lastNameOf(part.temporary).c_str(), 0);
        ownTemporaries().forget(part.folder, lastNameOf(part.temporary));
        letFolderGo(part);
        return;
    }
    if (!part.temporary.empty()) {
        ::unlink(part.temporary.c_str());
        ownTemporaries().forget(-1, part.temporary);
    }
}

void removeOwnTemporaryFiles() {
    ownTemporaries().removeAll();
}

namespace {

int openPartForReading(const PartFile& part) {
    return part.folder >= 0
               ? ::openat(part.folder, lastNameOf(part.temporary).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
               : ::open(part.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

FileContent readPartFile(const PartFile& part, std::size_t maxBytes) {
    const Descriptor file(openPartForReading(part));
    if (!file.valid()) {
        FileContent content;
        content.failure = failureOfErrno(errno);
        return content;
    }
    return readOpened(file.get(), maxBytes);
}

TextContent readPartFileAsText(const PartFile& part) {
    const Descriptor file(openPartForReading(part));
    if (!file.valid()) {
        TextContent content;
        content.failure = failureOfErrno(errno);
        return content;
    }
    return readOpenedAsText(file.get(), kMaxFileBytes);
}

bool copyFile(const Text& from, const Text& to) {
    const int in = ::open(nativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const bool copied = copyThroughPart(to, [in](std::uint8_t* buffer, std::size_t size) {
        ssize_t got = 0;
        do {
            got = ::read(in, buffer, size);
        } while (got < 0 && errno == EINTR);
        return static_cast<long>(got);
    });
    ::close(in);
    return copied;
}

FileContent readUserFile(const Text& path, std::size_t maxBytes) {
    FileContent content;
    if (path.empty()) {
        content.failure = ReadFailure::Missing;
        return content;
    }
    const std::string native = nativePath(path);
    struct stat info {};
    if (::stat(native.c_str(), &info) != 0) {
        content.failure = failureOfErrno(errno);
        return content;
    }
    content.failure = failureOfStat(info, maxBytes);
    if (content.failure != ReadFailure::None) return content;
    const Descriptor file(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        content.failure = failureOfErrno(errno);
        return content;
    }
    return readOpened(file.get(), maxBytes);
}

Text workingDirectory() {
    std::string buffer(4096, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return Text();
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return textOfNativePath(buffer);
}

Text homeDirectory() {
    return folderFromEnvironment("HOME");
}

Text configDirectory() {
    Text base = folderFromEnvironment("XDG_CONFIG_HOME");
    if (base.empty()) base = homeDirectory() + "\\.config";
    return base + "\\lansong\\";
}

Text windowsDirectory() {
    Text base = folderFromEnvironment("XDG_DATA_HOME");
    if (base.empty()) base = homeDirectory() + "\\.local\\share";
    return base + "\\lansong\\";
}

}  // namespace lansong
