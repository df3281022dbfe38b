// Folders and files only this user may use, on POSIX (private_files.h): modes 0700 and 0600.
#include "foundation/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lansong {

bool ensurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // Opened without following a link, so that what is checked is what gets tightened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    const bool ours = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    const bool onlyOurs = ours && ((status.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return onlyOurs;
}

std::string writeNewPrivateFile(const std::string& folder, const std::string& prefix,
                                const std::string& suffix, const std::string& bytes,
                                std::string& error) {
    const std::string path = folder + "/" + prefix + freshRandomName() + suffix;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        written += static_cast<std::size_t>(done);
    }
    const int writeError = written == bytes.size() ? 0 : errno;
    if (::close(fd) != 0 || writeError != 0) {
        error = std::strerror(writeError != 0 ? writeError : errno);
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

bool removePrivateFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace lansong
