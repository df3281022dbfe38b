#include "foundation/files.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "foundation/native_path.h"
#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

bool endsWithSeparator(const Text& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        if (!valid()) return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool writeAll(HANDLE file, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!::WriteFile(file, data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        length -= written;
    }
    return true;
}

// A temporary name beside `target`, unique within this process and, with the pid, on the host.
std::wstring temporaryNameBeside(const std::wstring& target) {
    static std::atomic<unsigned long> counter{0};
    const std::size_t slash = target.find_last_of(L"\\/");
    const std::wstring folder =
        slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    return folder + L".lansong-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L".part";
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

WriteFailure writeFailureOf(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return WriteFailure::none;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return WriteFailure::diskFull;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return WriteFailure::permission;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            return WriteFailure::noFolder;
        default:
            return WriteFailure::other;
    }
}

// ERROR_SUCCESS when the file was written, else the system's error of the step that failed.
DWORD writeParts(const Text& path, std::initializer_list<const Bytes*> parts) {
    if (path.empty() || endsWithSeparator(path)) return ERROR_INVALID_NAME;
    const std::wstring target = widePath(path);
    // The temporary name is longer than the target's: it may need the prefix when that did not.
    const std::wstring temporary = longPathForm(temporaryNameBeside(target));
    Handle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return ::GetLastError();
    DWORD error = ERROR_SUCCESS;
    for (const Bytes* part : parts) {
        if (error == ERROR_SUCCESS && part != nullptr &&
            !writeAll(file.get(), part->data(), part->size())) {
            error = ::GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
        }
    }
    if (!file.close() && error == ERROR_SUCCESS) error = ::GetLastError();
    // A folder of that name is not replaced: MoveFileExW refuses it.
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(temporary.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        // A folder in the way is refused as access denied; it is no matter of permission.
        if (error == ERROR_ACCESS_DENIED && isFolder(target)) error = ERROR_ALREADY_EXISTS;
    }
    if (error != ERROR_SUCCESS) ::DeleteFileW(temporary.c_str());
    return error;
}

}  // namespace

bool fileExists(const Text& path) {
    if (path.empty() || endsWithSeparator(path)) return false;
    return ::GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool createFolder(const Text& path) {
    const std::wstring wide = withoutTrailingSeparators(widePath(path));
    if (wide.empty()) return false;
    return ::CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool ensureFolder(const Text& path) {
    if (createFolder(path)) return true;
    const std::wstring wide = withoutTrailingSeparators(widePath(path));
    return !wide.empty() && isFolder(wide);
}

Bytes readFile(const Text& path) {
    if (path.empty()) return Bytes();
    Handle file(::CreateFileW(widePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return Bytes();
    Bytes content;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) return Bytes();
        if (got == 0) break;
        content.insert(content.end(), buffer, buffer + got);
    }
    return content;
}

bool writeFile(const Text& path, std::initializer_list<const Bytes*> parts) {
    return writeParts(path, parts) == ERROR_SUCCESS;
}

bool writeFile(const Text& path, const Bytes& content) {
    return writeFile(path, {&content});
}

WriteFailure writeFileWithReason(const Text& path, const Bytes& content) {
    return writeFailureOf(writeParts(path, {&content}));
}

Text workingDirectory() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return Text();
    std::wstring buffer(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, buffer.data());
    if (length == 0 || length >= size) return Text();
    buffer.resize(length);
    // The long-path prefix is the system's business, not a part of the folder's name.
    if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        buffer = L"\\\\" + buffer.substr(8);
    } else if (buffer.rfind(L"\\\\?\\", 0) == 0) {
        buffer = buffer.substr(4);
    }
    return textOfNativePath(utf8OfWide(buffer));
}

Text homeDirectory() {
    return environmentText(L"USERPROFILE");
}

// The roaming application data folder is where Windows keeps a user's settings.
Text configDirectory() {
    Text base = environmentText(L"APPDATA");
    if (base.empty()) base = homeDirectory() + "\\AppData\\Roaming";
    return base + "\\lansong\\";
}

Text windowsDirectory() {
    Text base = environmentText(L"LOCALAPPDATA");
    if (base.empty()) base = homeDirectory() + "\\AppData\\Local";
    return base + "\\lansong\\";
}

}  // namespace lansong
