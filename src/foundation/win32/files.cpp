#include "foundation/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/native_path.h"
#include "foundation/part_names.h"
#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

// The error of a level below the base that is a link: the walk does not go through it.
constexpr DWORD kLinkInTheWay = ERROR_CANT_RESOLVE_FILENAME;

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    bool close() {
        if (!valid()) return true;
        const bool closed = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

bool endsWithSeparator(const Text& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && isSeparator(path.back())) path.pop_back();
    return path;
}

// The path for the file functions: with the long-path prefix when it needs one.
std::wstring systemPath(const std::wstring& path) {
    return longPathForm(path);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    return isSeparator(folder.back()) ? folder + name : folder + L"\\" + name;
}

// A symlink or a junction: a reparse point that stands for another name. Other reparse points
// (cloud placeholders, deduplicated or compressed files) are ordinary files and folders. Tag 0
// is no tag Windows gives: wine shows a Unix symlink to a folder so.
bool isLink(DWORD attributes, DWORD tag) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// What the folder's entry of that name says of itself, links not followed.
struct Entry {
    bool found = false;
    DWORD attributes = 0;
    DWORD tag = 0;
};

Entry entryOf(const std::wstring& path) {
    Entry entry;
    WIN32_FIND_DATAW data{};
    const HANDLE find = ::FindFirstFileExW(systemPath(path).c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return entry;
    ::FindClose(find);
    entry.found = true;
    entry.attributes = data.dwFileAttributes;
    // The reparse tag, for a reparse point.
    entry.tag = data.dwReserved0;
    return entry;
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
    const Entry entry = entryOf(path);
    return !entry.found || isLink(entry.attributes, entry.tag);
}

bool isFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder opened to be held: it can't be renamed or removed while the handle lives (no
// FILE_SHARE_DELETE), so a path through it keeps meaning that folder.
HANDLE openFolder(const std::wstring& path, DWORD flags) {
    return ::CreateFileW(systemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// A native path as the operations walk it: the folder `base`, opened as the system resolves
// it, then `levels`, each a folder itself and never a link, then the last `name`.
struct Route {
    bool usable = false;
    std::wstring base;
    std::vector<std::wstring> levels;
    std::wstring name;
    bool endsWithSeparator = false;
};

bool cutTrailingSeparators(std::wstring& native) {
    bool cut = false;
    while (native.size() > 1 && isSeparator(native.back())) {
        native.pop_back();
        cut = true;
    }
    return cut;
}

// The path resolved by the system up to its last name.
Route plainRoute(const Text& path) {
    Route route;
    std::wstring native = wideOfUtf8(nativePath(path));
    route.endsWithSeparator = cutTrailingSeparators(native);
    const std::size_t slash = native.find_last_of(L"\\/");
    route.name = slash == std::wstring::npos ? native : native.substr(slash + 1);
    // A root ("\\", "C:\\", "C:") names no entry.
    if (route.name.empty() || (route.name.size() == 2 && route.name[1] == L':')) return route;
    if (slash == std::wstring::npos) {
        route.base = L".";
    } else {
        route.base = native.substr(0, slash);
        // "C:" alone is the drive's current folder; "C:\\" its root.
        if (route.base.empty() || route.base.back() == L':') route.base += L'\\';
    }
    route.usable = true;
    return route;
}

// `relative` below `base`: every name of it is walked, and none may climb.
Route routeBelow(const Text& base, const Text& relative) {
    Route route;
    route.base = withoutTrailingSeparators(wideOfUtf8(nativePath(base)));
    if (route.base.empty()) route.base = L".";
    if (route.base.back() == L':') route.base += L'\\';
    std::wstring native = wideOfUtf8(nativePath(relative));
    route.endsWithSeparator = cutTrailingSeparators(native);
    std::size_t from = 0;
    while (from <= native.size()) {
        std::size_t slash = native.find_first_of(L"\\/", from);
        if (slash == std::wstring::npos) slash = native.size();
        const std::wstring name = native.substr(from, slash - from);
        if (name == L"." || name == L"..") return route;
        if (!name.empty()) route.levels.push_back(name);
        from = slash + 1;
    }
    if (route.levels.empty()) return route;
    route.name = route.levels.back();
    route.levels.pop_back();
    route.usable = true;
    return route;
}

// Below the base when the path starts with it and a separator follows it.
Route routeOf(const Text& base, const Text& path) {
    if (path.empty()) return Route();
    const bool below =
        !base.empty() && path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
        (endsWithSeparator(base) || path[base.size()] == '\\' || path[base.size()] == '/');
    return below ? routeBelow(base, path.substr(base.size())) : plainRoute(path);
}

// The folders of a route, opened and held while an operation on its last name goes on.
class Holder {
public:
    explicit Holder(const Route& route) {
        path_ = route.base;
        Handle base(openFolder(path_, 0));
        if (!base.valid()) {
            error_ = ::GetLastError();
            return;
        }
        held_.push_back(std::move(base));
        for (const std::wstring& level : route.levels) {
            path_ = joined(path_, level);
            Handle folder(openFolder(path_, FILE_FLAG_OPEN_REPARSE_POINT));
            if (!folder.valid()) {
                error_ = ::GetLastError();
                return;
            }
            if (openedIsLink(folder.get(), path_)) {
                error_ = kLinkInTheWay;
                return;
            }
            if (!isFolder(path_)) {
                error_ = ERROR_DIRECTORY;
                return;
            }
            held_.push_back(std::move(folder));
        }
        valid_ = true;
    }

    bool valid() const { return valid_; }
    // The system's error of the level that failed.
    DWORD error() const { return error_; }
    std::wstring pathOf(const std::wstring& name) const { return joined(path_, name); }

private:
    std::wstring path_;
    std::vector<Handle> held_;
    bool valid_ = false;
    DWORD error_ = ERROR_SUCCESS;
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

std::wstring temporaryName() {
    const std::string name = partFileName(::GetCurrentProcessId());
    return std::wstring(name.begin(), name.end());  // ASCII
}

// The temporary files of this process that are under way, by path, so that an end at a signal
// (the console's Ctrl-C, close, log-off) can remove them; from then on none is made. They are
// opened to be deleted while open: one still being written goes when the process closes it.
class OwnTemporaries {
public:
    // The handle `make` opened (INVALID_HANDLE_VALUE when it failed), remembered; none, with
    // ERROR_OPERATION_ABORTED, once the process is ending.
    template <typename Make>
    HANDLE made(const std::wstring& path, Make make) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (ending_) {
            ::SetLastError(ERROR_OPERATION_ABORTED);
            return INVALID_HANDLE_VALUE;
        }
        const HANDLE file = make();
        if (file != INVALID_HANDLE_VALUE) files_.insert(path);
        return file;
    }
    void forget(const std::wstring& path) {
        const std::lock_guard<std::mutex> lock(mutex_);
        files_.erase(path);
    }
    void removeAll() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        for (const std::wstring& path : files_) ::DeleteFileW(systemPath(path).c_str());
        files_.clear();
    }

private:
    std::mutex mutex_;
    bool ending_ = false;
    std::set<std::wstring> files_;
};

// Never destroyed: a worker may still finish a file while the process exits.
OwnTemporaries& ownTemporaries() {
    static OwnTemporaries* const temporaries = new OwnTemporaries;
    return *temporaries;
}

DWORD pidOfTemporaryName(const std::wstring& name) {
    std::string narrow;
    for (const wchar_t c : name) {
        if (c > 0x7F) return 0;  // not one of ours
        narrow += static_cast<char>(c);
    }
    return static_cast<DWORD>(pidOfPartFileName(narrow));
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

// How deep below a folder found again its killed runs' temporary files are looked for: a job
// folder holds them in its item folders' section folders, and a job folder is what a later job
// or a continued one finds again.
constexpr int kStaleSearchDepth = 2;

// Removes the temporary files of runs of the program that no longer run (a killed run leaves
// them behind), in the folder and in its subfolders `depth` levels down, never through a link.
// Those of a live process, this one included, are left alone.
void removeStaleTemporaryFiles(const std::wstring& folder, int depth = kStaleSearchDepth) {
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        ::FindFirstFileExW(systemPath(joined(folder, L"*")).c_str(), FindExInfoBasic, &data,
                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> stale;
    std::vector<std::wstring> subfolders;
    do {
        const std::wstring name = data.cFileName;
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const DWORD pid = pidOfTemporaryName(name);
        if (pid == 0) {
            if (depth > 0 && isFolder && name != L"." && name != L".." &&
                !isLink(data.dwFileAttributes, data.dwReserved0)) {
                subfolders.push_back(name);
            }
            continue;
        }
        const auto runs = [](unsigned long other) {
            return !processEnded(static_cast<DWORD>(other));
        };
        if (!isFolder && isStalePartFileName(std::string(name.begin(), name.end()),
                                             ::GetCurrentProcessId(), runs)) {
            stale.push_back(name);
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    for (const std::wstring& name : stale) ::DeleteFileW(systemPath(joined(folder, name)).c_str());
    for (const std::wstring& name : subfolders)
        removeStaleTemporaryFiles(joined(folder, name), depth - 1);
}

ReadFailure failureOfError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME || error == ERROR_INVALID_DRIVE ||
                   error == ERROR_BAD_NETPATH || error == ERROR_DIRECTORY
               ? ReadFailure::Missing
               : ReadFailure::Unreadable;
}

// Whether an opened file may be read whole, and its size: a regular file of at most `maxBytes`,
// a file on a disk, not a folder, pipe, console or other device.
ReadFailure openedFileToRead(HANDLE file, std::size_t maxBytes, std::size_t& size) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK) return ReadFailure::NotARegularFile;
    if (!::GetFileInformationByHandle(file, &info)) return ReadFailure::Unreadable;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ReadFailure::NotARegularFile;
    const std::uint64_t bytes = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (bytes > maxBytes) return ReadFailure::TooLarge;
    size = static_cast<std::size_t>(bytes);
    return ReadFailure::None;
}

// Reads an opened file whole, once it is known to be a regular file of at most `maxBytes`.
FileContent readOpened(HANDLE file, std::size_t maxBytes) {
    FileContent content;
    std::size_t size = 0;
    content.failure = openedFileToRead(file, maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    content.bytes.reserve(size);
    std::uint8_t buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            content.bytes.clear();
            content.failure = ReadFailure::Unreadable;
            break;
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the cap all the same.
        if (content.bytes.size() + got > maxBytes) {
            content.bytes.clear();
            content.failure = ReadFailure::TooLarge;
            break;
        }
        content.bytes.insert(content.bytes.end(), buffer, buffer + got);
    }
    return content;
}

// readOpened into text: the text is made the file's size and read into, then cut at its first
// zero byte.
TextContent readOpenedAsText(HANDLE file, std::size_t maxBytes) {
    TextContent content;
    std::size_t size = 0;
    content.failure = openedFileToRead(file, maxBytes, size);
    if (content.failure != ReadFailure::None) return content;
    constexpr std::size_t kPiece = 65536;
    // One piece more than the size, so that the end is seen without growing the text.
    content.text.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        // A file that grows while it is read is held to the cap all the same.
        if (filled == content.text.size()) {
            if (filled > maxBytes) return TextContent{Text(), 0, ReadFailure::TooLarge};
            content.text.resize(filled + kPiece);
        }
        const DWORD asked = static_cast<DWORD>(
            std::min<std::size_t>(content.text.size() - filled, std::size_t{1} << 30));
        DWORD got = 0;
        if (!::ReadFile(file, content.text.data() + filled, asked, &got, nullptr)) {
            return TextContent{Text(), 0, ReadFailure::Unreadable};
        }
        if (got == 0) break;
        filled += got;
    }
    if (filled > maxBytes) return TextContent{Text(), 0, ReadFailure::TooLarge};
    content.bytes = filled;
    content.text.resize(std::min(filled, content.text.find('\0')));
    return content;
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
        case ERROR_DIRECTORY:
            return WriteFailure::noFolder;
        default:
            return WriteFailure::other;
    }
}

// Puts a written temporary file in place of `target`, or removes it; the system's error of the
// step that failed, or ERROR_SUCCESS.
DWORD moveInPlace(const std::wstring& temporary, const std::wstring& target, DWORD error) {
    // MoveFileExW replaces a file or a link of that name (never what it points to) and
    // refuses a folder.
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(systemPath(temporary).c_str(), systemPath(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = ::GetLastError();
        // A folder in the way is refused as access denied; it is no matter of permission.
        if (error == ERROR_ACCESS_DENIED && isFolder(target)) error = ERROR_ALREADY_EXISTS;
    }
    if (error != ERROR_SUCCESS) ::DeleteFileW(systemPath(temporary).c_str());
    return error;
}

// A new part file of that (temporary) name.
PartFile partFileAt(const std::wstring& temporary) {
    PartFile part;
    part.temporary = utf8OfWide(temporary);
    // Readers may look while it is written (a body read back before it is closed).
    const HANDLE file = ownTemporaries().made(temporary, [&] {
        return ::CreateFileW(systemPath(temporary).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (file == INVALID_HANDLE_VALUE) {
        part.error = static_cast<int>(::GetLastError());
        return part;
    }
    // A C runtime descriptor over the handle, as the part file's callers hold one.
    part.fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (part.fd < 0) {
        part.error = ERROR_TOO_MANY_OPEN_FILES;
        ::CloseHandle(file);
        ::DeleteFileW(systemPath(temporary).c_str());
        ownTemporaries().forget(temporary);
    }
    return part;
}

HANDLE handleOf(const PartFile& part) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(part.fd));
}

}  // namespace

bool FolderTree::fileExists(const Text& path) const {
    const Route route = routeOf(base_, path);
    if (!route.usable || route.endsWithSeparator) return false;
    const Holder holder(route);
    return holder.valid() && ::GetFileAttributesW(systemPath(holder.pathOf(route.name)).c_str()) !=
                                 INVALID_FILE_ATTRIBUTES;
}

bool FolderTree::createFolder(const Text& path) const {
    const Route route = routeOf(base_, path);
    if (!route.usable) return false;
    const Holder holder(route);
    const std::wstring folder = holder.pathOf(route.name);
    if (!holder.valid() || !::CreateDirectoryW(systemPath(folder).c_str(), nullptr)) return false;
    const Entry entry = entryOf(folder);
    return entry.found && (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !isLink(entry.attributes, entry.tag);
}

bool FolderTree::makeOrFindFolder(const Text& path) const {
    const Route route = routeOf(base_, path);
    if (!route.usable) return false;
    const Holder holder(route);
    if (!holder.valid()) return false;
    const std::wstring folder = holder.pathOf(route.name);
    const bool made = ::CreateDirectoryW(systemPath(folder).c_str(), nullptr) != 0;
    if (!made && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    // Made or found, it must be a folder itself, not a link to one.
    const Handle opened(openFolder(folder, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!opened.valid() || openedIsLink(opened.get(), folder) || !isFolder(folder)) return false;
    if (!made) removeStaleTemporaryFiles(folder);
    return true;
}

FileContent FolderTree::readFile(const Text& path, std::size_t maxBytes) const {
    FileContent content;
    const Route route = routeOf(base_, path);
    if (!route.usable || route.endsWithSeparator) {
        content.failure = ReadFailure::Missing;
        return content;
    }
    const Holder holder(route);
    if (!holder.valid()) {
        content.failure = failureOfError(holder.error());
        return content;
    }
    const std::wstring name = holder.pathOf(route.name);
    Handle file(openForReading(name, FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
        content.failure = failureOfError(::GetLastError());
        return content;
    }
    if (openedIsLink(file.get(), name)) {
        content.failure = ReadFailure::NotARegularFile;
        return content;
    }
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info) &&
        (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // Another kind of reparse point (a cloud placeholder): its content comes through the
        // system's handling of it, from the very same file.
        Handle handled(openForReading(name, 0));
        if (!handled.valid() || !sameFile(file.get(), handled.get())) {
            content.failure = ReadFailure::Unreadable;
            return content;
        }
        file = std::move(handled);
    }
    return readOpened(file.get(), maxBytes);
}

WriteFailure FolderTree::writeFileWithReason(const Text& path,
                                             std::initializer_list<const Bytes*> parts) const {
    const Route route = routeOf(base_, path);
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    const Holder holder(route);
    if (!holder.valid()) {
        forgetFolders();
        return writeFailureOf(holder.error());
    }
    const std::wstring temporary = holder.pathOf(temporaryName());
    Handle file(ownTemporaries().made(temporary, [&] {
        return ::CreateFileW(systemPath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }));
    if (!file.valid()) return writeFailureOf(::GetLastError());
    DWORD error = ERROR_SUCCESS;
    for (const Bytes* part : parts) {
        if (error == ERROR_SUCCESS && part != nullptr &&
            !writeAll(file.get(), part->data(), part->size())) {
            error = ::GetLastError();
            if (error == ERROR_SUCCESS) error = ERROR_WRITE_FAULT;
        }
    }
    if (!file.close() && error == ERROR_SUCCESS) error = ::GetLastError();
    const DWORD moved = moveInPlace(temporary, holder.pathOf(route.name), error);
    ownTemporaries().forget(temporary);
    return writeFailureOf(moved);
}

WriteFailure FolderTree::openToAppend(const Text& path, AppendingFile& file) const {
    file.close();
    const Route route = routeOf(base_, path);
    if (!route.usable || route.endsWithSeparator) return WriteFailure::other;
    const Holder holder(route);
    if (!holder.valid()) {
        forgetFolders();
        return writeFailureOf(holder.error());
    }
    const std::wstring name = holder.pathOf(route.name);
    // FILE_APPEND_DATA alone: every write lands at the end, whoever else appends. Held for a
    // whole job, it must not keep the user from removing or renaming the folder. A name that
    // starts with a dot is hidden, as elsewhere: Explorer shows no job's record to be tidied away.
    const DWORD shown =
        route.name.starts_with(L".") ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    Handle opened(::CreateFileW(systemPath(name).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, shown | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened.valid()) return writeFailureOf(::GetLastError());
    if (openedIsLink(opened.get(), name) || isFolder(name)) return WriteFailure::other;
    file.handle_ = reinterpret_cast<std::intptr_t>(opened.release());
    return WriteFailure::none;
}

WriteFailure AppendingFile::append(const Bytes& bytes, bool waitForDisk) {
    if (!isOpen()) return WriteFailure::other;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    if (!writeAll(file, bytes.data(), bytes.size())) {
        const DWORD error = ::GetLastError();
        return writeFailureOf(error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
    }
    if (waitForDisk && !::FlushFileBuffers(file)) return writeFailureOf(::GetLastError());
    return WriteFailure::none;
}

bool AppendingFile::lockExclusively(std::uint64_t key) {
    if (!isOpen()) return false;
    const std::uint64_t offset = kLockBase + key % kLockRange;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ::LockFileEx(reinterpret_cast<HANDLE>(handle_),
                        LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void AppendingFile::close() {
    if (isOpen()) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kClosed)));
}

// The folders on the way stay held with the part file, so that it lands where it was started.
PartFile FolderTree::startPartFile(const Text& path) const {
    const Route route = routeOf(base_, path);
    if (!route.usable || route.endsWithSeparator) {
        PartFile part;
        part.error = ERROR_INVALID_NAME;
        return part;
    }
    auto holder = std::make_shared<Holder>(route);
    if (!holder->valid()) {
        forgetFolders();
        PartFile part;
        part.error = static_cast<int>(holder->error());
        return part;
    }
    PartFile part = partFileAt(holder->pathOf(temporaryName()));
    if (part.fd >= 0) part.heldFolders = std::move(holder);
    return part;
}

bool folderHoldsFiles(const Text& path) {
    const std::wstring folder = withoutTrailingSeparators(wideOfUtf8(nativePath(path)));
    if (folder.empty()) return false;
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        ::FindFirstFileExW(systemPath(joined(folder, L"*")).c_str(), FindExInfoBasic, &data,
                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
            isLink(data.dwFileAttributes, data.dwReserved0)) {
            found = true;
            break;
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return found;
}

PartFile startPartFile(const Text& path) {
    if (path.empty() || endsWithSeparator(path)) {
        PartFile part;
        part.error = ERROR_INVALID_NAME;
        return part;
    }
    const std::wstring target = wideOfUtf8(nativePath(path));
    const std::size_t slash = target.find_last_of(L"\\/");
    return partFileAt((slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1)) +
                      temporaryName());
}

bool writePart(PartFile& part, const std::uint8_t* data, std::size_t length) {
    if (part.fd < 0) return false;
    if (writeAll(handleOf(part), data, length)) return true;
    part.error = static_cast<int>(::GetLastError());
    if (part.error == 0) part.error = ERROR_WRITE_FAULT;
    return false;
}

bool rewindPart(PartFile& part) {
    if (part.fd < 0) return false;
    const HANDLE file = handleOf(part);
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

void closePartFile(PartFile& part) {
    if (part.fd >= 0) ::_close(part.fd);
    part.fd = -1;
}

WriteFailure finishPartFile(PartFile& part, const Text& path) {
    if (part.temporary.empty()) {
        return writeFailureOf(part.error != 0 ? static_cast<DWORD>(part.error)
                                              : ERROR_INVALID_NAME);
    }
    const bool closed = part.fd < 0 || ::_close(part.fd) == 0;
    part.fd = -1;
    const DWORD error = closed ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    const std::wstring temporary = wideOfUtf8(part.temporary);
    const WriteFailure failure =
        writeFailureOf(moveInPlace(temporary, wideOfUtf8(nativePath(path)), error));
    ownTemporaries().forget(temporary);
    part.heldFolders.reset();
    return failure;
}

WriteFailure finishPartFileAt(PartFile& part, const FolderTree& files, const Text& path) {
    // The way there is checked as for every write; the move itself goes by path.
    PartFile there = files.startPartFile(path);
    if (there.fd < 0) {
        discardPartFile(part);
        return partFailure(there);
    }
    discardPartFile(there);
    return finishPartFile(part, path);
}

WriteFailure partFailure(const PartFile& part) {
    return writeFailureOf(part.error != 0 ? static_cast<DWORD>(part.error) : ERROR_WRITE_FAULT);
}

void discardPartFile(PartFile& part) {
    closePartFile(part);
    if (!part.temporary.empty()) {
        const std::wstring temporary = wideOfUtf8(part.temporary);
        ::DeleteFileW(systemPath(temporary).c_str());
        ownTemporaries().forget(temporary);
    }
    part.heldFolders.reset();
}

void removeOwnTemporaryFiles() {
    ownTemporaries().removeAll();
}

FileContent readPartFile(const PartFile& part, std::size_t maxBytes) {
    const Handle file(openForReading(wideOfUtf8(part.temporary), FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
        FileContent content;
        content.failure = failureOfError(::GetLastError());
        return content;
    }
    if (openedIsLink(file.get(), wideOfUtf8(part.temporary))) {
        FileContent content;
        content.failure = ReadFailure::NotARegularFile;
        return content;
    }
    return readOpened(file.get(), maxBytes);
}

TextContent readPartFileAsText(const PartFile& part) {
    const Handle file(openForReading(wideOfUtf8(part.temporary), FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file.valid()) {
        TextContent content;
        content.failure = failureOfError(::GetLastError());
        return content;
    }
    if (openedIsLink(file.get(), wideOfUtf8(part.temporary))) {
        TextContent content;
        content.failure = ReadFailure::NotARegularFile;
        return content;
    }
    return readOpenedAsText(file.get(), kMaxFileBytes);
}

bool copyFile(const Text& from, const Text& to) {
    if (from.empty()) return false;
    const Handle in(openForReading(wideOfUtf8(nativePath(from)), 0));
    if (!in.valid()) return false;
    return copyThroughPart(to, [&in](std::uint8_t* buffer, std::size_t size) {
        DWORD got = 0;
        if (!::ReadFile(in.get(), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1L;
        return static_cast<long>(got);
    });
}

FileContent readUserFile(const Text& path, std::size_t maxBytes) {
    FileContent content;
    if (path.empty()) {
        content.failure = ReadFailure::Missing;
        return content;
    }
    // A link is followed; a pipe or device opens without waiting and is refused by its type.
    const Handle file(openForReading(wideOfUtf8(nativePath(path)), 0));
    if (!file.valid()) {
        content.failure = failureOfError(::GetLastError());
        return content;
    }
    return readOpened(file.get(), maxBytes);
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
