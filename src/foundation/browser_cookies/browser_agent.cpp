// The User-Agent a browser's profile stands for (see browser_agent.h), from the version the
// profile was last run with.
#include "foundation/browser_cookies/browser_agent.h"

#include <sstream>

#include "foundation/files.h"
#include "foundation/native_path.h"

namespace lansong {
namespace {

#ifdef _WIN32
constexpr char kPlatform[] = "Windows NT 10.0; Win64; x64";
constexpr char kSeparators[] = "\\/";
#else
constexpr char kPlatform[] = "X11; Linux x86_64";
constexpr char kSeparators[] = "/";
#endif

std::string folderOf(const std::string& path) {
    const std::size_t at = path.find_last_of(kSeparators);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

// The first line of a small file (native path), or the value of its first `key=` line.
std::string firstLineOf(const std::string& path, const std::string& key = {}) {
    const FileContent file = readUserFile(textOfNativePath(path), std::size_t{1} << 16);
    std::istringstream in(std::string(file.bytes.begin(), file.bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (key.empty()) return line;
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

// The leading whole number of a version ("115" of "115.6.0_20231211"); empty when none.
std::string majorOf(const std::string& version) {
    std::size_t end = 0;
    while (end < version.size() && version[end] >= '0' && version[end] <= '9') ++end;
    return end == 0 || end > 5 ? std::string() : version.substr(0, end);
}

}  // namespace

std::string userAgentFor(Browser browser, const std::string& version) {
    const std::string major = majorOf(version);
    if (major.empty()) return {};
    std::ostringstream agent;
    if (browser == Browser::firefox) {
        agent << "Mozilla/5.0 (" << kPlatform << "; rv:" << major << ".0) Gecko/20100101 Firefox/"
              << major << ".0";
        return agent.str();
    }
    // The Chromium family sends its major version alone, the rest zero.
    agent << "Mozilla/5.0 (" << kPlatform << ") AppleWebKit/537.36 (KHTML, like Gecko) Chrome/"
          << major << ".0.0.0 Safari/537.36";
    if (browser == Browser::edge) agent << " Edg/" << major << ".0.0.0";
    return agent.str();
}

std::string browserUserAgent(const CookieDatabase& database) {
    if (database.browser == Browser::firefox) {
        const std::string profile = folderOf(database.path);
        return userAgentFor(
            database.browser,
            firstLineOf(profile + kSeparators[0] + "compatibility.ini", "LastVersion"));
    }
    const std::string userData = folderOf(database.localState);
    return userAgentFor(database.browser, firstLineOf(userData + kSeparators[0] + "Last Version"));
}

}  // namespace lansong
