// The Vista folder chooser (see folder_picker.h).
#include "views/win32/folder_picker.h"

#include <objbase.h>
#include <shobjidl.h>

#include <string>

#include "foundation/native_path.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
class Held {
public:
    ~Held() {
        if (p != nullptr) p->Release();
    }
    T* p = nullptr;
};

}  // namespace

Text pickFolder(HWND owner, const Text& title, const Text& start) {
    Held<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog.p)))) {
        return Text();
    }
    FILEOPENDIALOGOPTIONS options = 0;
    dialog.p->GetOptions(&options);
    dialog.p->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog.p->SetTitle(wideText(title).c_str());
    const std::wstring startPath = wideOfUtf8(nativePath(start));
    Held<IShellItem> startItem;
    if (!startPath.empty() &&
        SUCCEEDED(::SHCreateItemFromParsingName(startPath.c_str(), nullptr, IID_IShellItem,
                                                reinterpret_cast<void**>(&startItem.p)))) {
        dialog.p->SetFolder(startItem.p);
    }
    if (FAILED(dialog.p->Show(owner))) return Text();  // cancelled
    Held<IShellItem> chosen;
    if (FAILED(dialog.p->GetResult(&chosen.p))) return Text();
    PWSTR path = nullptr;
    if (FAILED(chosen.p->GetDisplayName(SIGDN_FILESYSPATH, &path))) return Text();
    const std::wstring folder = path;
    ::CoTaskMemFree(path);
    return textOfNativePath(utf8OfWide(folder));
}

}  // namespace lansong::win32
