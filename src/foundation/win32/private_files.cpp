// The access list "this user alone, and what is made inside inherits it": protected, so that
// nothing of the folder above leaks in.
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "foundation/private_files.h"
#include "foundation/win32/wide_text.h"

namespace lansong {

namespace {

std::wstring userSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
    std::wstring sid;
    LPWSTR text = nullptr;
    if (::GetTokenInformation(token, TokenUser, buffer.get(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &text)) {
        sid = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return sid;
}

// Null when the system can't make it.
PSECURITY_DESCRIPTOR userOnlyDescriptor() {
    const std::wstring sid = userSid();
    if (sid.empty()) return nullptr;
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return nullptr;
    }
    return descriptor;
}

}  // namespace

bool ensurePrivateFolder(const std::string& path) {
    PSECURITY_DESCRIPTOR descriptor = userOnlyDescriptor();
    if (descriptor == nullptr) return false;
    const std::wstring wide = wideOfUtf8(path);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    bool ok = ::CreateDirectoryW(wide.c_str(), &attributes) != 0;
    if (!ok && ::GetLastError() == ERROR_ALREADY_EXISTS) {
        const DWORD found = ::GetFileAttributesW(wide.c_str());
        // A junction or link in its place is refused, not followed.
        const bool realFolder = found != INVALID_FILE_ATTRIBUTES &&
                                (found & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                                (found & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL acl = nullptr;
        ok =
            realFolder && ::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) &&
            ::SetNamedSecurityInfoW(const_cast<LPWSTR>(wide.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
    }
    ::LocalFree(descriptor);
    return ok;
}

std::string writeNewPrivateFile(const std::string& folder, const std::string& prefix,
                                const std::string& suffix, const std::string& bytes,
                                std::string& error) {
    const std::string path = folder + "\\" + prefix + freshRandomName() + suffix;
    const std::wstring wide = wideOfUtf8(path);
    // No sharing while it is written; the folder's access list is inherited.
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "Windows error " + std::to_string(::GetLastError());
        return {};
    }
    std::size_t written = 0;
    DWORD failure = 0;
    while (written < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        DWORD done = 0;
        if (!::WriteFile(file, bytes.data() + written, chunk, &done, nullptr) || done == 0) {
            failure = ::GetLastError();
            break;
        }
        written += done;
    }
    if (!::CloseHandle(file) && failure == 0) failure = ::GetLastError();
    if (written != bytes.size() || failure != 0) {
        error = "Windows error " + std::to_string(failure);
        ::DeleteFileW(wide.c_str());
        return {};
    }
    return path;
}

bool removePrivateFile(const std::string& path) {
    return ::DeleteFileW(wideOfUtf8(path).c_str()) != 0;
}

}  // namespace lansong
