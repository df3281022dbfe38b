// The POSIX calls under the file protocol (file_system_calls.h): descriptors of folders and the
// *at calls below them, O_NOFOLLOW for every name that must not be a link; and the folders the
// system names (files.h).
#include "foundation/file_system_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/file_failures.h"
#include "foundation/native_path.h"

namespace lansong {
namespace os {

class Folder {
public:
    // `listable`: opened to be read, not only as a place (O_PATH).
    Folder(int fd, bool listable) : fd_(fd), listable_(listable) {}
    ~Folder() { ::close(fd_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    int fd() const { return fd_; }
    // A descriptor of its own to read the folder by, or -1.
    int openToList() const {
        return listable_ ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0)
                         : ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

private:
    int fd_;
    bool listable_;
};

namespace {

HeldFolder heldOrError(int fd, bool listable, Error& error) {
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return std::make_shared<Folder>(fd, listable);
}

}  // namespace

const char* separators() {
    return "/";
}

bool isDrive(const std::string&) {
    return false;
}

namespace {

constexpr Error kNotFound[] = {ENOENT};
constexpr Error kNoSpace[] = {ENOSPC, EDQUOT};
constexpr Error kRefused[] = {EACCES, EPERM, EROFS};
constexpr Error kMissingOnTheWay[] = {ENOENT, ENOTDIR};

}  // namespace

const ErrorNumbers kErrors{EINVAL,   ECANCELED,        kNotFound,       kNoSpace,
                           kRefused, kMissingOnTheWay, kMissingOnTheWay};

// Some file systems keep no count of inodes (f_files is 0).
bool noInodesLeft(const Folder* folder, const std::string& path) {
    struct statvfs info {};
    const int got =
        folder != nullptr ? ::fstatvfs(folder->fd(), &info) : ::statvfs(path.c_str(), &info);
    return got == 0 && info.f_files > 0 && info.f_favail == 0;
}

bool foldersStayOpen() {
    return true;
}

HeldFolder openFolder(const std::string& path, Error& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return heldOrError(fd, true, error);
    // A folder that may be passed through but not listed is still a place to work in.
    return heldOrError(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), false, error);
}

HeldFolder openLevel(const HeldFolder& parent, const std::string& name, Error& error) {
    return heldOrError(
        ::openat(parent->fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), true,
        error);
}

bool entryExists(const Folder& folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool isFolderItself(const Folder& folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

Error makeFolder(const Folder& folder, const std::string& name, bool& alreadyThere) {
    const Error error = ::mkdirat(folder.fd(), name.c_str(), 0777) == 0 ? 0 : errno;
    alreadyThere = error == EEXIST;
    return error;
}

void listFolder(const Folder& folder,
                const std::function<bool(const std::string& name, bool isFolder)>& each) {
    const int fd = folder.openToList();
    if (fd < 0) return;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    // A copy of a descriptor shares its place in the listing: it starts again from the top.
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder =
                ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode);
        }
        if (!each(name, isFolder)) break;
    }
    ::closedir(listing);
}

File createNew(const Folder& folder, const std::string& name, Error& error) {
    // The kernel applies the umask to 0666, as for any new file.
    const int fd = ::openat(folder.fd(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) error = errno;
    return fd;
}

OpenedToRead openToRead(const Folder& folder, const std::string& name) {
    // Looked at first, so that a FIFO or device is not even opened.
    struct stat info {};
    if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return OpenedToRead{-1, readFailureOf(errno)};
    }
    if (!S_ISREG(info.st_mode)) return OpenedToRead{-1, ReadFailure::NotARegularFile};
    const int fd =
        ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return OpenedToRead{fd, ReadFailure::None};
    return OpenedToRead{-1, errno == ELOOP ? ReadFailure::NotARegularFile : readFailureOf(errno)};
}

OpenedToRead openUserFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return OpenedToRead{-1, readFailureOf(errno)};
    if (!S_ISREG(info.st_mode)) return OpenedToRead{-1, ReadFailure::NotARegularFile};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenedToRead{-1, readFailureOf(errno)};
    return OpenedToRead{fd, ReadFailure::None};
}

// A dot-file is hidden by its name alone.
File openToAppend(const Folder& folder, const std::string& name, bool, Error& error) {
    struct stat info {};
    const bool isNew = ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0;
    const int fd = ::openat(folder.fd(), name.c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = EINVAL;
        return -1;
    }
    // A new file's name lives in its folder: that goes to the disk too.
    if (isNew) {
        const int listed = folder.openToList();
        if (listed >= 0) {
            ::fsync(listed);
            ::close(listed);
        }
    }
    return fd;
}

ReadFailure sizeToRead(File file, std::size_t maxBytes, std::size_t& size) {
    struct stat info {};
    if (::fstat(file, &info) != 0) return ReadFailure::Unreadable;
    if (!S_ISREG(info.st_mode)) return ReadFailure::NotARegularFile;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return ReadFailure::TooLarge;
    size = static_cast<std::size_t>(info.st_size);
    return ReadFailure::None;
}

long readSome(File file, void* buffer, std::size_t size) {
    ssize_t got = 0;
    do {
        got = ::read(file, buffer, size);
    } while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

Error writeAll(File file, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(file, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return 0;
}

Error emptyFile(File file) {
    return ::ftruncate(file, 0) == 0 && ::lseek(file, 0, SEEK_SET) == 0 ? 0 : errno;
}

Error syncFile(File file) {
    return ::fsync(file) == 0 ? 0 : errno;
}

// A lock of the open file, not of the process: reading the file again elsewhere in this process
// (a close of another descriptor) does not let go of it.
bool lockByte(File file, std::uint64_t offset) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    return ::fcntl(file, F_OFD_SETLK, &lock) == 0;
}

Error closeFile(File file) {
    return ::close(file) == 0 ? 0 : errno;
}

Error renameInto(const Folder& fromFolder, const std::string& from, const Folder& toFolder,
                 const std::string& to) {
    return ::renameat(fromFolder.fd(), from.c_str(), toFolder.fd(), to.c_str()) == 0 ? 0 : errno;
}

void removeFile(const Folder& folder, const std::string& name) {
    ::unlinkat(folder.fd(), name.c_str(), 0);
}

namespace {

std::atomic<bool> unnamedRefused{false};

// An unnamed file is named through its entry in /proc, the one way an unprivileged process has;
// without /proc mounted (a bare chroot) none is made.
bool descriptorsShow() {
    static const bool shown = ::access("/proc/self/fd", X_OK) == 0;
    return shown;
}

std::string pathOfDescriptor(File file) {
    return "/proc/self/fd/" + std::to_string(file);
}

}  // namespace

// The kernel applies the umask to 0666, as for a named file. A kernel older than O_TMPFILE
// takes it for O_DIRECTORY and refuses to write a folder (EISDIR); a file system without it says
// EOPNOTSUPP, a few EINVAL.
File createUnnamed(const Folder& folder, bool& unavailable, Error& error) {
    unavailable = unnamedRefused.load(std::memory_order_relaxed) || !descriptorsShow();
    if (unavailable) return -1;
    const int fd = ::openat(folder.fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    error = errno;
    unavailable = error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
    return -1;
}

Error linkUnnamed(File file, const Folder& folder, const std::string& name, bool& alreadyThere) {
    const Error error = ::linkat(AT_FDCWD, pathOfDescriptor(file).c_str(), folder.fd(),
                                 name.c_str(), AT_SYMLINK_FOLLOW) == 0
                            ? 0
                            : errno;
    alreadyThere = error == EEXIST;
    return error;
}

// A descriptor of its own, so that reading moves no writer's place in the file.
OpenedToRead reopenToRead(File file) {
    const int fd = ::open(pathOfDescriptor(file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OpenedToRead{-1, readFailureOf(errno)};
    return OpenedToRead{fd, ReadFailure::None};
}

void refuseUnnamedFiles(bool refuse) {
    unnamedRefused.store(refuse, std::memory_order_relaxed);
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

// A thread's number answers kill() like a process's: when one of this process's threads holds
// the number now, the run that had it has ended.
bool processRuns(unsigned long pid) {
    if (::access(("/proc/self/task/" + std::to_string(pid)).c_str(), F_OK) == 0) return false;
    return !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

}  // namespace os

namespace {

Text folderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? textOfNativePath(value) : Text();
}

}  // namespace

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
