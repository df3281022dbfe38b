// UTF-16 for the Windows API: texts and paths. Internal to the foundation and the Windows
// programs; nothing above the foundation's win32 files sees a wide string otherwise.
#pragma once

#include <string>
#include <string_view>

#include "foundation/text.h"

namespace lansong {

// A character that is not UTF-8 (or not UTF-16) becomes U+FFFD.
std::wstring wideOfUtf8(std::string_view utf8);
std::string utf8OfWide(std::wstring_view wide);

// The path for the file functions: nativePath's form in UTF-16, and, when it is too long for
// the old limit, made absolute with the "\\?\" (or "\\?\UNC\") prefix so that the length no
// longer matters.
std::wstring widePath(const Text& path);
// The same prefix for a wide path built from one (a temporary name beside a file).
std::wstring longPathForm(std::wstring path);

// A variable of the environment as Text; empty when it is not set.
Text environmentText(const wchar_t* name);

}  // namespace lansong
