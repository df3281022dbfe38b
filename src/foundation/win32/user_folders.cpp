// The user's folders on Windows (user_folders.h): the known folders.
#include "foundation/user_folders.h"

#include <windows.h>
// After windows.h: the known folders.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

Text knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    Text folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path)) && path != nullptr) {
        folder = textOfNativePath(utf8OfWide(path));
    }
    ::CoTaskMemFree(path);
    return folder;
}

}  // namespace

Text picturesDirectory() {
    for (const Text& candidate : {knownFolder(FOLDERID_Pictures), homeDirectory() + "\\Pictures"}) {
        if (folderExists(candidate)) return candidate;
    }
    return homeDirectory();
}

bool folderExists(const Text& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesW(widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace lansong
