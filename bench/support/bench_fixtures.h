// Small stand-ins that the item benchmarks share: a window host that shows nothing and a
// temporary folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/native_path.h"
#include "foundation/text.h"
#include "model/host.h"

namespace lansong {

class SilentHost : public Host {
public:
    void showMessage(const Text&, const Text&) override {}
};

// A fresh folder under the temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = "/tmp/lansong-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    Text text() const { return textOfNativePath(path_); }

private:
    std::string path_;
};

}  // namespace lansong
