// Where the running program is on Linux (program_place.h): /proc/self/exe.
#include "foundation/program_place.h"

#include <limits.h>
#include <unistd.h>

namespace lansong {

std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/'));
}

std::string shippedFilesFolder() {
    std::string folder = programFolder();
    const std::size_t last = folder.rfind('/');
    if (folder.empty() || last == std::string::npos) return {};
    folder.resize(last);
    return folder + "/share/lansong";
}

}  // namespace lansong
