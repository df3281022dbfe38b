// The path of the window's local socket, in a folder only its user can enter (see
// instance_socket.h).
#include "foundation/posix/instance_socket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "foundation/private_files.h"

namespace lansong {
namespace {

// sun_path holds 108 bytes; a longer path could not be listened on.
constexpr std::size_t kMaxSocketPath = 100;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string instanceSocketPath(const std::string& title) {
    std::string name = title;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty() && isFolder(runtime)) {
        const std::string path = runtime + "/" + name;
        if (path.size() <= kMaxSocketPath) return path;
    }
    std::string temporary = environment("TMPDIR");
    while (temporary.size() > 1 && temporary.back() == '/') temporary.pop_back();
    if (temporary.empty()) temporary = "/tmp";
    const std::string folder = temporary + "/lansong-" + std::to_string(::geteuid());
    if (!ensurePrivateFolder(folder)) return {};
    // A title too long for a socket path still gets a socket: under a short name.
    for (const std::string& path : {folder + "/" + name, folder + "/instance"}) {
        if (path.size() <= kMaxSocketPath) return path;
    }
    return {};
}

}  // namespace lansong
