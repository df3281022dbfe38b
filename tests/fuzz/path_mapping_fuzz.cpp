// The path mapping. A name without a separator never maps to a path with "/", nor to "." or
// "..", nor to nothing; and a path the system gives comes back to exactly its bytes through
// its Text, with a separator after the Text still a separator.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/native_path.h"
#include "foundation/text.h"
#include "fuzz_support.h"

namespace {

// Repeated separators read as one; false when a name is too long to keep as it is.
bool normalised(const std::string& native, std::string& out) {
    std::size_t nameLength = 0;
    for (const char c : native) {
        if (c == '/') {
            nameLength = 0;
            if (!out.empty() && out.back() == '/') continue;
        } else if (++nameLength > lansong::kMaxNameBytes) {
            return false;
        }
        out += c;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const auto [name, native] = fuzz::partsOf<2>(data, size);

    if (!name.empty() && name != "." && name != ".." && findText(name, "\\") == -1 &&
        findText(name, "/") == -1) {
        const std::string mapped = nativePath(name);
        FUZZ_CHECK(!mapped.empty());
        FUZZ_CHECK(mapped.find('/') == std::string::npos);
        FUZZ_CHECK(mapped.find('\0') == std::string::npos);
        FUZZ_CHECK(mapped != "." && mapped != "..");
        FUZZ_CHECK(nativePath(name) == mapped);
    }

    std::string expected;
    if (!native.empty() && normalised(native, expected)) {
        const Text folder = textOfNativePath(native);
        FUZZ_CHECK(folder.find('\0') == Text::npos);
        FUZZ_CHECK(nativePath(folder) == expected);
        if (expected.back() != '/') {
            FUZZ_CHECK(nativePath(folder + "\\job") == expected + "/job");
        }
    }
    return 0;
}
