// The window's font family: the first of the table's families that Windows has.
#include "views/win32/skin.h"

#include <string>

#include "foundation/win32/wide_text.h"

namespace lansong::win32 {
namespace {

bool fontExists(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM flag) -> int {
            *reinterpret_cast<bool*>(flag) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

}  // namespace

HFONT windowFont(int pixels, bool bold, bool underline) {
    std::wstring family = L"MS Shell Dlg 2";
    for (const char* candidate : windowFontFamilies()) {
        const std::wstring wide = wideOfUtf8(candidate);
        if (fontExists(wide.c_str())) {
            family = wide;
            break;
        }
    }
    return ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
}

}  // namespace lansong::win32
