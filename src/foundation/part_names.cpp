/*
 * Makes names for part files that carry a process id and a running number, and reads the id back
 * from such a name.
 */
#include "foundation/part_names.h"

#include <atomic>

namespace lansong {
namespace {

constexpr char kPrefix[] = ".lansong-";
constexpr char kSuffix[] = ".part";

}  // namespace

std::string partFileName(unsigned long pid) {
    // Shared by all threads of the process, so no two calls get the same number until it wraps.
    static std::atomic<unsigned long> counter{0};
    return kPrefix + std::to_string(pid) + "-" + std::to_string(++counter) + kSuffix;
}

// Returns 0 for a name of another form; ".lansong-412-7.part" gives 412.
unsigned long pidOfPartFileName(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return 0;
    }
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t dash = middle.find('-');
    // At most nine digits before the dash, so stoul can't overflow and throw.
    if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size() || dash > 9) return 0;
    for (std::size_t i = 0; i < middle.size(); ++i) {
        if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
    }
    return std::stoul(middle.substr(0, dash));
}

}  // namespace lansong
