/*
 * Gives each test a folder of its own and small helpers to read, write and list files in it. Paths
 * travel as UTF-8 strings and become filesystem paths just before a system call, which matters on
 * Windows, where narrow strings would be read in the process's code page. Under wine, the
 * destructor hands the removal to a Unix shell and falls back to the standard library if that
 * fails. Elsewhere the standard library does it directly.
 */
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <stdlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "foundation/native_path.h"

namespace lansong::testing {
namespace {

// Native paths of the tests are UTF-8; Windows takes them as wide paths.
std::filesystem::path fsPath(const std::string& utf8) {
#ifdef _WIN32
    // The char8_t string tells the path that the bytes are UTF-8; a plain char string would be
    // converted from the code page and spoil names outside ASCII.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

// The inverse of fsPath, so a name that went through one comes back the same through the other.
std::string utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
#else
    return path.string();
#endif
}

}  // namespace

#ifdef _WIN32
std::string unixPathUnderWine(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Wine's kernel32 exports this function and the one of Windows does not, so the lookup doubles
    // as the test for wine.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return std::string();
    // The string belongs to the caller and comes from the process heap, so it is copied and then
    // released with HeapFree, not free.
    char* name = unixName(fsPath(path).wstring().c_str());
    const std::string unix = name != nullptr ? name : "";
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unix;
}

bool runUnixShell(const std::string& command) {
    // wine does not wait for a Unix program it starts: the command leaves its status in a file,
    // and that file is waited for.
    static unsigned counter = 0;
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // On a buffer that is too small the call returns the needed size instead of failing with 0, so
    // both ends are checked.
    if (length == 0 || length > MAX_PATH) return false;
    // The process id separates test programs running at once, and the counter separates the calls
    // within one of them.
    const std::wstring done = std::wstring(base, length) + L"lansong-shell-" +
                              std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++counter);
    const std::string unixDone = unixPathUnderWine(utf8Of(std::filesystem::path(done)));
    if (unixDone.empty()) return false;
    // The command sits between double quotes, which is why it can't contain any itself. The line
    // is a non-const string because CreateProcessW may write into it.
    std::wstring line =
        L"Z:\\bin\\sh -c \"" + fsPath(command + "; echo $? > '" + unixDone + "'").wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The handles wine gives for a Unix program are no handles: they are not closed.
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    std::string status;
    // Polls for up to 3000 waits of 10 ms, about 30 seconds. The newline that echo writes last
    // marks the status as complete; a missing or empty file just means another round.
    for (int wait = 0; wait < 3000 && status.find('\n') == std::string::npos; ++wait) {
        ::Sleep(10);
        status = readNativeFile(utf8Of(std::filesystem::path(done)));
    }
    ::DeleteFileW(done.c_str());
    // Any other exit status, or an empty one after the time has run out, counts as failure.
    return status == "0\n";
}

TempFolder::TempFolder() {
    static unsigned counter = 0;
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = std::wstring(base, length) + L"lansong-test-" +
                                       std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(++counter);
        // Fails if the name is already there, so success proves that the folder is new. A leftover
        // from an earlier process with the same id only costs an attempt, up to 100.
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = utf8Of(std::filesystem::path(candidate));
            return;
        }
    }
    throw std::runtime_error("can't make a temporary folder");
}
#else
TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both mean /tmp. Trailing slashes are then cut, so "/var/tmp/"
    // gives "/var/tmp/lansong-test-XXXXXX"; a lone "/" is kept.
    std::string pattern = base != nullptr && base[0] != '\0' ? base : "/tmp";
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    pattern += "/lansong-test-XXXXXX";
    // mkdtemp replaces the six X in place and creates the folder in the same step, so pattern
    // holds the real name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("can't make a temporary folder from " + pattern);
    }
    path_ = pattern;
}
#endif

TempFolder::~TempFolder() {
#ifdef _WIN32
    // wine deletes what a Unix symlink points to, not the link, and can't delete a dangling
    // one: the links that tests plant go with the folder through the Unix side.
    const std::string unix = unixPathUnderWine(path_);
    if (!unix.empty() && runUnixShell("rm -rf '" + unix + "'")) return;
#endif
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program; a folder that can't be removed stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(fsPath(path_), ignored);
}

Text TempFolder::text() const {
    return textOfNativePath(path_);
}

std::string readNativeFile(const std::string& path) {
    // Binary mode keeps CR LF as it is on Windows, so tests compare the exact bytes.
    std::ifstream in(fsPath(path), std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeNativeFile(const std::string& path, const std::string& content) {
    std::ofstream out(fsPath(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("can't write " + path);
}

bool makeNativeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(fsPath(path), error);
    // create_directories returns false for a folder that already exists, so the answer comes from
    // looking at the path instead.
    return std::filesystem::is_directory(fsPath(path), error);
}

bool nativeExists(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as existing. A failed
    // query gives the type none and counts as missing.
    const auto type = std::filesystem::symlink_status(fsPath(path), error).type();
    return type != std::filesystem::file_type::not_found &&
           type != std::filesystem::file_type::none;
}

bool isJobRecord(const std::filesystem::path& path) {
    return path.filename() == ".lansong-job";
}

std::vector<std::string> listNativeFolder(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // Errors end the loop instead of throwing: a missing folder gives no names, and a failure
    // midway gives those read so far.
    for (std::filesystem::directory_iterator it(fsPath(path), error), end; !error && it != end;
         it.increment(error)) {
        if (isJobRecord(it->path())) continue;
        names.push_back(utf8Of(it->path().filename()));
    }
    // Directory order is unspecified; sorting the UTF-8 strings by bytes gives tests a stable
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace lansong::testing
