// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text.h"

namespace lansong::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The native path, without a trailing "/".
    const std::string& path() const { return path_; }
    // The same path as the logic's Text.
    Text text() const;
    // Native path of `relative` (UTF-8, "/" separated) inside the folder.
    std::string native(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Reads a native file whole; empty when missing.
std::string readNativeFile(const std::string& path);
void writeNativeFile(const std::string& path, const std::string& content);
bool nativeExists(const std::string& path);
// Creates a native folder and the missing ones above it; true when it is there afterwards.
bool makeNativeFolder(const std::string& path);
// The job's record in a job folder is the job's bookkeeping, not what it leaves for the user:
// the listings and trees of the suites leave it out; the suites of the record read it themselves.
bool isJobRecord(const std::filesystem::path& path);
// Names in a native folder, sorted, the job's record aside; empty when missing.
std::vector<std::string> listNativeFolder(const std::string& path);

#ifdef _WIN32
// Under wine, the Unix path of a native one; empty on Windows itself.
std::string unixPathUnderWine(const std::string& path);
// Under wine, runs a command of the Unix shell (no double quotes in it) to its end; false when
// it fails or there is no wine.
bool runUnixShell(const std::string& command);
#endif

}  // namespace lansong::testing
