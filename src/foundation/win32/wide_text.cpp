// UTF-16 for the Windows API (see wide_text.h): texts from UTF-8 and back, paths from Text in
// their long form, the environment.
#include "foundation/win32/wide_text.h"

#include <windows.h>

#include <climits>

#include "foundation/native_path.h"

namespace lansong {
namespace {

// Paths at least this long take the prefix: a folder's path must leave room for an 8.3 name
// under the old limit of 260.
constexpr std::size_t kLongPath = MAX_PATH - 12;

std::wstring fullPathOf(const std::wstring& path) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    size = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (size == 0 || size >= full.size()) return path;
    full.resize(size);
    return full;
}

}  // namespace

std::wstring wideOfUtf8(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) return std::wstring();
    const int length = static_cast<int>(utf8.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string utf8OfWide(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) return std::string();
    const int length = static_cast<int>(wide.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring widePath(const Text& path) {
    return longPathForm(wideOfUtf8(nativePath(path)));
}

std::wstring longPathForm(std::wstring wide) {
    if (wide.size() < kLongPath || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    wide = fullPathOf(wide);
    if (wide.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

Text environmentText(const wchar_t* name) {
    const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return Text();
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return Text();
    value.resize(length);
    return textOfNativePath(utf8OfWide(value));
}

}  // namespace lansong
