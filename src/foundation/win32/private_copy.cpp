// The user's own temporary folder is closed to other users already; the copies are made there.
#include <windows.h>

#include <atomic>

#include "foundation/browser_cookies/private_copy.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/win32/wide_text.h"

namespace lansong {

std::unique_ptr<PrivateCopy> PrivateCopy::make(std::string& error) {
    static std::atomic<unsigned> counter{0};
    wchar_t temporary[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH) {
        error = "the system names no temporary folder";
        return nullptr;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder = std::wstring(temporary) + L"lansong-cookies-" +
                                    std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(::GetTickCount64()) + L"-" +
                                    std::to_wstring(counter++);
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            return std::unique_ptr<PrivateCopy>(new PrivateCopy(utf8OfWide(folder)));
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    error = "cannot make a private temporary folder";
    return nullptr;
}

PrivateCopy::~PrivateCopy() {
    const std::wstring folder = wideOfUtf8(folder_);
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") ::DeleteFileW((folder + L"\\" + name).c_str());
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(folder.c_str());
}

std::string PrivateCopy::pathOf(const std::string& name) const {
    return folder_ + "\\" + name;
}

bool PrivateCopy::copyIn(const std::string& source, const std::string& name, std::string& error) {
    const FileContent content = readUserFile(textOfNativePath(source));
    if (content.failure != ReadFailure::None) {
        error = readFailureWords(content.failure);
        return false;
    }
    const HANDLE file = ::CreateFileW(wideOfUtf8(pathOf(name)).c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write a private copy";
        return false;
    }
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < content.bytes.size()) {
        DWORD done = 0;
        const auto chunk = static_cast<DWORD>(
            std::min<std::size_t>(content.bytes.size() - written, std::size_t{1} << 20));
        ok = ::WriteFile(file, content.bytes.data() + written, chunk, &done, nullptr) && done > 0;
        written += done;
    }
    ::CloseHandle(file);
    if (!ok) error = "cannot write a private copy";
    return ok;
}

}  // namespace lansong
