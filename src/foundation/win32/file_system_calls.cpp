// The Win32 calls under the file protocol (file_system_calls.h): wide-character paths with the
// long-path prefix, folders held by handles that keep them from being renamed, links and
// junctions told by their reparse tags, whole-or-nothing renames with MoveFileExW; and the
// folders the system names (files.h).
#include "foundation/file_system_calls.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "foundation/file_failures.h"
#include "foundation/native_path.h"
#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

// The error of a level below the base that is a link: the walk does not go through it.
constexpr DWORD kLinkInTheWay = ERROR_CANT_RESOLVE_FILENAME;

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() {
        if (valid()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

private:
    HANDLE handle_;
};

// The path for the file functions: with the long-path prefix when it needs one.
std::wstring systemPath(const std::wstring& path) {
    return longPathForm(path);
}

std::wstring joined(const std::wstring& folder, const std::string& name) {
    const std::wstring wide = wideOfUtf8(name);
    if (folder.empty()) return wide;
    return folder.back() == L'\\' || folder.back() == L'/' ? folder + wide : folder + L"\\" + wide;
}

// A symlink or a junction: a reparse point that stands for another name. Other reparse points
// (cloud placeholders, deduplicated or compressed files) are ordinary files and folders. Tag 0
// is no tag Windows gives: wine shows a Unix symlink to a folder so.
bool isLink(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// Whether an open file or folder is a link, by its handle (opened with
// FILE_FLAG_OPEN_REPARSE_POINT) and by its folder's entry, which wine fills where the handle
// does not.
bool openedIsLink(HANDLE handle, const std::wstring& path) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) ||
        isLink(info.FileAttributes, info.ReparseTag)) {
        return true;
    }
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW(systemPath(path).c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return true;
    ::FindClose(find);
    // The reparse tag, for a reparse point.
    return isLink(data.dwFileAttributes, data.dwReserved0);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder opened to be held: it can't be renamed or removed while the handle lives (no
// FILE_SHARE_DELETE), so a path through it keeps meaning that folder.
HANDLE openFolderHandle(const std::wstring& path, DWORD flags) {
    return ::CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// A folder itself, opened by `path` without following a link: none, with `error`, when it is
// missing, a link or no folder.
HANDLE openFolderItself(const std::wstring& path, os::Error& error) {
    Handle folder(openFolderHandle(path, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!folder.valid()) {
        error = static_cast<os::Error>(::GetLastError());
    } else if (openedIsLink(folder.get(), path)) {
        error = static_cast<os::Error>(kLinkInTheWay);
    } else if (!isFolder(path)) {
        error = ERROR_DIRECTORY;
    } else {
        return folder.release();
    }
    return INVALID_HANDLE_VALUE;
}

HANDLE openForReading(const std::wstring& path, DWORD flags) {
    return ::CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

// A C runtime descriptor over the handle, as the protocol holds files; -1 (and the handle
// closed) when none is left.
int descriptorOf(HANDLE file, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) ::CloseHandle(file);
    return fd;
}

HANDLE handleOf(os::File file) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(file));
}

os::OpenedToRead readingOf(HANDLE file) {
    const int fd = descriptorOf(file, _O_RDONLY);
    return fd >= 0 ? os::OpenedToRead{fd, ReadFailure::None}
                   : os::OpenedToRead{-1, ReadFailure::Unreadable};
}

// Whether the process has ended (or never was): an exited one may linger while a handle to it
// is open somewhere.
bool processEnded(DWORD pid) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

}  // namespace

namespace os {

class Folder {
public:
    Folder(std::wstring path, HANDLE handle, HeldFolder above)
        : path_(std::move(path)), handle_(handle), above_(std::move(above)) {}
    ~Folder() { ::CloseHandle(handle_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring pathOf(const std::string& name) const { return joined(path_, name); }

private:
    std::wstring path_;
    HANDLE handle_;
    HeldFolder above_;  // held as long as this is
};

const char* separators() {
    return "\\/";
}

bool isDrive(const std::string& name) {
    return name.size() == 2 && name[1] == ':';
}

namespace {

constexpr Error kNotFound[] = {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND};
constexpr Error kNoSpace[] = {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL};
constexpr Error kRefused[] = {ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT};
constexpr Error kMissingOnTheWay[] = {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND,
                                      ERROR_INVALID_DRIVE, ERROR_DIRECTORY};
// To a reader, a name Windows refuses and a network path that is not there hold nothing either.
constexpr Error kNothingToRead[] = {ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_INVALID_DRIVE,
                                    ERROR_DIRECTORY,      ERROR_INVALID_NAME,   ERROR_BAD_NETPATH};

}  // namespace

const ErrorNumbers kErrors{ERROR_INVALID_NAME, ERROR_OPERATION_ABORTED, kNotFound,     kNoSpace,
                           kRefused,           kMissingOnTheWay,        kNothingToRead};

// NTFS and FAT keep no count of files that could run out before the disk does.
bool noInodesLeft(const Folder*, const std::string&) {
    return false;
}

bool foldersStayOpen() {
    return false;
}

HeldFolder openFolder(const std::string& path, Error& error) {
    std::wstring wide = wideOfUtf8(path);
    const HANDLE folder = openFolderHandle(wide, 0);
    if (folder == INVALID_HANDLE_VALUE) {
        error = static_cast<Error>(::GetLastError());
        return nullptr;
    }
    return std::make_shared<Folder>(std::move(wide), folder, nullptr);
}

HeldFolder openLevel(const HeldFolder& parent, const std::string& name, Error& error) {
    std::wstring path = parent->pathOf(name);
    const HANDLE folder = openFolderItself(path, error);
    if (folder == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_shared<Folder>(std::move(path), folder, parent);
}

bool entryExists(const Folder& folder, const std::string& name) {
    return ::GetFileAttributesW(systemPath(folder.pathOf(name)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolderItself(const Folder& folder, const std::string& name) {
    Error ignored = 0;
    const Handle opened(openFolderItself(folder.pathOf(name), ignored));
    return opened.valid();
}

Error makeFolder(const Folder& folder, const std::string& name, bool& alreadyThere) {
    const Error error = ::CreateDirectoryW(systemPath(folder.pathOf(name)).c_str(), nullptr)
                            ? 0
                            : static_cast<Error>(::GetLastError());
    alreadyThere = error == ERROR_ALREADY_EXISTS;
    return error;
}

void listFolder(const Folder& folder,
                const std::function<bool(const std::string& name, bool isFolder)>& each) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW(systemPath(folder.pathOf("*")).c_str(), FindExInfoBasic,
                                           &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              !isLink(data.dwFileAttributes, data.dwReserved0);
        if (!each(utf8OfWide(name), isFolder)) break;
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

File createNew(const Folder& folder, const std::string& name, Error& error) {
    const std::wstring path = folder.pathOf(name);
    // Readers may look while it is written (a body read back before it is closed); it may be
    // deleted while open, as an end at a signal does.
    const HANDLE file =
        ::CreateFileW(systemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = static_cast<Error>(::GetLastError());
        return -1;
    }
    const int fd = descriptorOf(file, _O_WRONLY);
    if (fd < 0) {
        ::DeleteFileW(systemPath(path).c_str());
        error = ERROR_TOO_MANY_OPEN_FILES;
    }
    return fd;
}

OpenedToRead openToRead(const Folder& folder, const std::string& name) {
    const std::wstring path = folder.pathOf(name);
    Handle file(openForReading(path, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) return OpenedToRead{-1, readFailureOf(static_cast<Error>(::GetLastError()))};
    if (openedIsLink(file.get(), path)) return OpenedToRead{-1, ReadFailure::NotARegularFile};
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info) &&
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Another kind of reparse point (a cloud placeholder): its content comes through the
        // system's handling of it, from the very same file.
        Handle handled(openForReading(path, 0));
        if (!handled.valid() || !sameFile(file.get(), handled.get())) {
            return OpenedToRead{-1, ReadFailure::Unreadable};
        }
        return readingOf(handled.release());
    }
    return readingOf(file.release());
}

// A link is followed; a pipe or device opens without waiting and is refused by its type.
OpenedToRead openUserFile(const std::string& path) {
    const HANDLE file = openForReading(wideOfUtf8(path), 0);
    if (file == INVALID_HANDLE_VALUE) {
        return OpenedToRead{-1, readFailureOf(static_cast<Error>(::GetLastError()))};
    }
    return readingOf(file);
}

File openToAppend(const Folder& folder, const std::string& name, bool hidden, Error& error) {
    const std::wstring path = folder.pathOf(name);
    // FILE_APPEND_DATA alone: every write lands at the end, whoever else appends. Held for a
    // whole job, it must not keep the user from removing or renaming the folder.
    Handle opened(::CreateFileW(
        systemPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
        (hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (!opened.valid()) {
        error = static_cast<Error>(::GetLastError());
        return -1;
    }
    if (openedIsLink(opened.get(), path) || isFolder(path)) {
        error = ERROR_BAD_FILE_TYPE;
        return -1;
    }
    const int fd = descriptorOf(opened.release(), _O_WRONLY);
    if (fd < 0) error = ERROR_TOO_MANY_OPEN_FILES;
    return fd;
}

// A file on a disk, not a folder, pipe, console or other device.
ReadFailure sizeToRead(File file, std::size_t maxBytes, std::size_t& size) {
    const HANDLE handle = handleOf(file);
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(handle) != FILE_TYPE_DISK) return ReadFailure::NotARegularFile;
    if (!::GetFileInformationByHandle(handle, &info)) return ReadFailure::Unreadable;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ReadFailure::NotARegularFile;
    }
    const std::uint64_t bytes = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (bytes > maxBytes) return ReadFailure::TooLarge;
    size = static_cast<std::size_t>(bytes);
    return ReadFailure::None;
}

long readSome(File file, void* buffer, std::size_t size) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
    DWORD got = 0;
    if (!::ReadFile(handleOf(file), buffer, asked, &got, nullptr)) return -1;
    return static_cast<long>(got);
}

Error writeAll(File file, const std::uint8_t* data, std::size_t length) {
    const HANDLE handle = handleOf(file);
    while (length > 0) {
        const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!::WriteFile(handle, data, chunk, &written, nullptr) || written == 0) {
            const DWORD error = ::GetLastError();
            return static_cast<Error>(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
        }
        data += written;
        length -= written;
    }
    return 0;
}

Error emptyFile(File file) {
    const HANDLE handle = handleOf(file);
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle)
               ? 0
               : static_cast<Error>(::GetLastError());
}

Error syncFile(File file) {
    return ::FlushFileBuffers(handleOf(file)) ? 0 : static_cast<Error>(::GetLastError());
}

bool lockByte(File file, std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1,
                        0, &at) != 0;
}

Error closeFile(File file) {
    ::SetLastError(ERROR_SUCCESS);
    if (::_close(file) == 0) return 0;
    const DWORD error = ::GetLastError();
    return static_cast<Error>(error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT);
}

// MoveFileExW replaces a file or a link of that name (never what it points to) and refuses a
// folder.
Error renameInto(const Folder& fromFolder, const std::string& from, const Folder& toFolder,
                 const std::string& to) {
    const std::wstring target = toFolder.pathOf(to);
    if (::MoveFileExW(systemPath(fromFolder.pathOf(from)).c_str(), systemPath(target).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    // A folder in the way is refused as access denied; it is no matter of permission.
    if (error == ERROR_ACCESS_DENIED && isFolder(target)) return ERROR_ALREADY_EXISTS;
    return static_cast<Error>(error);
}

void removeFile(const Folder& folder, const std::string& name) {
    ::DeleteFileW(systemPath(folder.pathOf(name)).c_str());
}

// Windows has no file without a name: every part file is a named one.
File createUnnamed(const Folder&, bool& unavailable, Error&) {
    unavailable = true;
    return -1;
}

Error linkUnnamed(File, const Folder&, const std::string&, bool& alreadyThere) {
    alreadyThere = false;
    return ERROR_NOT_SUPPORTED;
}

OpenedToRead reopenToRead(File) {
    return OpenedToRead{-1, ReadFailure::Unreadable};
}

void refuseUnnamedFiles(bool) {}

unsigned long processId() {
    return ::GetCurrentProcessId();
}

bool processRuns(unsigned long pid) {
    return !processEnded(static_cast<DWORD>(pid));
}

}  // namespace os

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
