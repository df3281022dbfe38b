// Where the running program is on Windows (program_place.h): GetModuleFileNameW.
#include <windows.h>

#include "foundation/program_place.h"
#include "foundation/win32/wide_text.h"

namespace lansong {

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return utf8OfWide(path.substr(0, path.find_last_of(L'\\')));
}

std::string shippedFilesFolder() {
    return programFolder();
}

}  // namespace lansong
