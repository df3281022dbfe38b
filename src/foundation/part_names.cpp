// The names of our temporary files and the run tag drawn once per process (see part_names.h).
#include "foundation/part_names.h"

#include <atomic>
#include <random>

namespace lansong {
namespace {

constexpr char kPrefix[] = ".lansong-";
constexpr char kSuffix[] = ".part";
constexpr std::size_t kTagLength = 8;

const std::string& runTag() {
    static const std::string tag = [] {
        std::random_device device;
        const unsigned long value = device();
        std::string hex;
        for (std::size_t i = 0; i < kTagLength; ++i) {
            hex += "0123456789abcdef"[(value >> (4 * (kTagLength - 1 - i))) & 0xF];
        }
        return hex;
    }();
    return tag;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool allHex(const std::string& s) {
    for (const char c : s) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

struct PartName {
    unsigned long pid = 0;  // 0: not one of ours
    std::string tag;        // empty in the older names
};

PartName partNameOf(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return {};
    }
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const std::size_t first = middle.find('-');
    const std::size_t last = middle.rfind('-');
    if (first == std::string::npos || first > 9) return {};
    const std::string pid = middle.substr(0, first);
    const std::string counter = middle.substr(last + 1);
    std::string tag;
    if (last != first) {
        tag = middle.substr(first + 1, last - first - 1);
        if (tag.size() != kTagLength || !allHex(tag)) return {};
    }
    if (!allDigits(pid) || !allDigits(counter)) return {};
    return {std::stoul(pid), tag};
}

}  // namespace

std::string partFileName(unsigned long pid) {
    static std::atomic<unsigned long> counter{0};
    return kPrefix + std::to_string(pid) + "-" + runTag() + "-" + std::to_string(++counter) +
           kSuffix;
}

unsigned long pidOfPartFileName(const std::string& name) {
    return partNameOf(name).pid;
}

bool isStalePartFileName(const std::string& name, unsigned long ownPid,
                         const std::function<bool(unsigned long)>& processRuns) {
    const PartName part = partNameOf(name);
    if (part.pid == 0) return false;
    if (part.pid == ownPid) return part.tag != runTag();
    return !processRuns(part.pid);
}

}  // namespace lansong
