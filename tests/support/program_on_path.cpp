// The first of a program's names on PATH (see program_on_path.h).
#include "support/program_on_path.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace lansong::testing {

std::string programOnPath(const std::vector<std::string>& names) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        for (const std::string& name : names) {
            if (::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
        }
    }
    return {};
}

}  // namespace lansong::testing
