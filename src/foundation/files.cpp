#include "foundation/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/native_path.h"

namespace lansong {
namespace {

bool endsWithSeparator(const Text& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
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

// A temporary name beside `target`, unique within this process and, with the pid, on the host.
std::string temporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned long> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    return folder + ".lansong-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) +
           ".part";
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

// 0 when the file was written, else the system's error number of the step that failed.
int writeParts(const Text& path, std::initializer_list<const Bytes*> parts) {
    if (path.empty() || endsWithSeparator(path)) return EINVAL;
    const std::string target = nativePath(path);
    const std::string temporary = temporaryNameBeside(target);
    // The kernel applies the umask to 0666, as for any new file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    int error = 0;
    for (const Bytes* part : parts) {
        if (error == 0 && part != nullptr && !writeAll(fd, part->data(), part->size())) {
            error = errno;
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

}  // namespace

bool fileExists(const Text& path) {
    if (path.empty() || endsWithSeparator(path)) return false;
    struct stat info {};
    return ::lstat(nativePath(path).c_str(), &info) == 0;
}

bool createFolder(const Text& path) {
    std::string native = nativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty()) return false;
    return ::mkdir(native.c_str(), 0777) == 0;
}

bool ensureFolder(const Text& path) {
    if (createFolder(path)) return true;
    std::string native = nativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    struct stat info {};
    return !native.empty() && ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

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

Bytes readFile(const Text& path) {
    if (path.empty()) return Bytes();
    const int fd = ::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Bytes();
    Bytes content;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            content.clear();
            break;
        }
        if (got == 0) break;
        content.insert(content.end(), buffer, buffer + got);
    }
    ::close(fd);
    return content;
}

bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts) {
    return writeParts(path, parts) == 0;
}

bool writeFile(const Text& path, const Bytes& content) {
    return writeFile(path, {&content});
}

PartFile startPartFile(const Text& path) {
    PartFile part;
    if (path.empty() || endsWithSeparator(path)) {
        part.error = EINVAL;
        return part;
    }
    part.temporary = temporaryNameBeside(nativePath(path));
    part.fd = ::open(part.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (part.fd < 0) part.error = errno;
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

WriteFailure finishPartFile(PartFile& part, const Text& path) {
    if (part.temporary.empty()) return writeFailureOf(part.error != 0 ? part.error : EINVAL);
    int error = part.fd >= 0 && ::close(part.fd) != 0 ? errno : 0;
    part.fd = -1;
    if (error == 0 && ::rename(part.temporary.c_str(), nativePath(path).c_str()) != 0) {
        error = errno;
    }
    if (error != 0) ::unlink(part.temporary.c_str());
    return writeFailureOf(error);
}

WriteFailure partFailure(const PartFile& part) {
    return writeFailureOf(part.error != 0 ? part.error : EIO);
}

void discardPartFile(PartFile& part) {
    if (part.fd >= 0) ::close(part.fd);
    part.fd = -1;
    if (!part.temporary.empty()) ::unlink(part.temporary.c_str());
}

bool copyFile(const Text& from, const Text& to) {
    const int in = ::open(nativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    PartFile part = startPartFile(to);
    std::uint8_t buffer[65536];
    bool ok = part.fd >= 0;
    while (ok) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = writePart(part, buffer, static_cast<std::size_t>(got));
    }
    ::close(in);
    if (!ok) {
        discardPartFile(part);
        return false;
    }
    return finishPartFile(part, to) == WriteFailure::none;
}

WriteFailure writeFileWithReason(const Text& path, const Bytes& content) {
    return writeFailureOf(writeParts(path, {&content}));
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
