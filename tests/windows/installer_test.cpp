// The installer and the uninstaller under wine, as a user or an administrator runs them: a silent
// install for this user (the default) or for everyone puts the programs, the browser extension
// and the keys by which the browsers find its host, the Start menu entries, the desktop shortcut
// and the uninstall entry in their places and nothing elsewhere, and the
// entry's silent uninstall takes them all away before it ends; while lansong.exe's window is
// open, a silent uninstall or upgrade fails and changes nothing, and an uninstall with its pages
// waits until the user has closed the window.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h.
#include <knownfolders.h>
#include <shlobj.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/win32/wide_text.h"

namespace lansong {
namespace {

constexpr DWORD kRunLimitMs = 120000;
constexpr DWORD kWaitLimitMs = 30000;
const wchar_t* const kProduct = L"岚松采集器";
const wchar_t* const kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\lansong";
const wchar_t* const kSettingsKey = L"Software\\lansong";
const wchar_t* const kWindowClass = L"LansongMainWindow";

// The setup program, named by its Linux path, as a path of wine's Z: drive.
std::wstring setupPath() {
    std::wstring path = L"Z:" + wideOfUtf8(LANSONG_SETUP_PATH);
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

bool exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool waitFor(DWORD limitMs, const std::function<bool()>& condition) {
    for (DWORD waited = 0; waited < limitMs; waited += 100) {
        if (condition()) return true;
        ::Sleep(100);
    }
    return condition();
}

// A started program; ended when the test leaves it running.
class Process {
public:
    explicit Process(std::wstring command, HANDLE output = nullptr) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output != nullptr) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
            startup.hStdError = output;
        }
        started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, 0,
                                    nullptr, nullptr, &startup, &info_) != 0;
    }
    ~Process() {
        if (!started_) return;
        if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(info_.hProcess, 1);
        }
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return info_.dwProcessId; }
    // The exit status, or -1 when it still runs after `limitMs`.
    long wait(DWORD limitMs = kRunLimitMs) const {
        if (!started_ || ::WaitForSingleObject(info_.hProcess, limitMs) != WAIT_OBJECT_0) {
            return -1;
        }
        DWORD status = 0;
        ::GetExitCodeProcess(info_.hProcess, &status);
        return static_cast<long>(status);
    }

private:
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

long run(const std::wstring& command) {
    return Process(command).wait();
}

// What a console program writes, its line ends as they are.
std::string outputOf(const std::wstring& command) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::string output;
    {
        Process program(command, writeEnd);
        ::CloseHandle(writeEnd);
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            output.append(buffer, got);
        }
        program.wait();
    }
    ::CloseHandle(readEnd);
    return output;
}

std::wstring registryText(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD size = 0;
    if (::RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return L"";
    }
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
        ERROR_SUCCESS) {
        return L"";
    }
    value.resize(size / sizeof(wchar_t) > 0 ? size / sizeof(wchar_t) - 1 : 0);
    return value;
}

DWORD registryNumber(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    ::RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

bool keyExists(HKEY root, const wchar_t* key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(opened);
    return true;
}

std::set<std::wstring> subkeys(HKEY root, const wchar_t* key) {
    std::set<std::wstring> names;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS) {
        return names;
    }
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (::RegEnumKeyExW(opened, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.insert(name);
    }
    ::RegCloseKey(opened);
    return names;
}

// Every file and folder below `folder`, by its path inside it.
void listTree(const std::wstring& folder, const std::wstring& inside, std::set<std::wstring>& out) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        out.insert(inside + name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            listTree(folder + L"\\" + name, inside + name + L"\\", out);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// What an installation for one user must leave alone: the machine's program folders, Start
// menu and registry.
struct MachineState {
    std::set<std::wstring> files;
    std::set<std::wstring> software;
    std::set<std::wstring> uninstallEntries;

    static MachineState now() {
        MachineState state;
        listTree(knownFolder(FOLDERID_ProgramFiles), L"ProgramFiles\\", state.files);
        listTree(knownFolder(FOLDERID_ProgramFilesX86), L"ProgramFilesX86\\", state.files);
        listTree(knownFolder(FOLDERID_CommonPrograms), L"CommonPrograms\\", state.files);
        state.software = subkeys(HKEY_LOCAL_MACHINE, L"Software");
        state.uninstallEntries =
            subkeys(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
        return state;
    }
    bool operator==(const MachineState& other) const {
        return files == other.files && software == other.software &&
               uninstallEntries == other.uninstallEntries;
    }
};

std::uint64_t fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FILETIME lastWrite(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// One way to install: its switch, where it goes and where its entries are.
struct InstallMode {
    const char* name;
    const wchar_t* option;  // nothing: the default
    HKEY root;
    HKEY otherRoot;
    std::wstring folder;
    std::wstring menu;
    std::wstring desktop;
};

std::vector<InstallMode> installModes() {
    return {
        {"for this user", L"", HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
         knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\lansong",
         knownFolder(FOLDERID_Programs) + L"\\" + kProduct,
         knownFolder(FOLDERID_Desktop) + L"\\" + kProduct + L".lnk"},
        {"for everyone", L" /AllUsers", HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
         knownFolder(FOLDERID_ProgramFiles) + L"\\lansong",
         knownFolder(FOLDERID_CommonPrograms) + L"\\" + kProduct,
         knownFolder(FOLDERID_PublicDesktop) + L"\\" + kProduct + L".lnk"},
    };
}

const std::vector<std::wstring>& installedFiles() {
    static const std::vector<std::wstring> files = {
        L"lansong.exe",
        L"lansong-cli.exe",
        L"uninstall.exe",
        L"lansong-native-host.exe",
        L"lansong.collector.chromium.json",
        L"lansong.collector.firefox.json",
        L"lansong-browser-extension.xpi",
        L"browser-extension\\manifest.json",
        L"browser-extension\\background.js",
        L"browser-extension\\item_pages.js",
        L"browser-extension\\page_reading.js",
        L"browser-extension\\options.html",
        L"browser-extension\\options.js",
        L"browser-extension\\not_installed.html",
        L"browser-extension\\icons\\icon-16.png",
        L"browser-extension\\icons\\icon-32.png",
        L"browser-extension\\icons\\icon-48.png",
        L"browser-extension\\icons\\icon-128.png",
    };
    return files;
}

// Where each browser looks for the host, and the registration it finds there.
const std::vector<std::pair<std::wstring, std::wstring>>& nativeHostKeys() {
    static const std::vector<std::pair<std::wstring, std::wstring>> keys = {
        {L"Software\\Google\\Chrome\\NativeMessagingHosts\\lansong.collector",
         L"lansong.collector.chromium.json"},
        {L"Software\\Chromium\\NativeMessagingHosts\\lansong.collector",
         L"lansong.collector.chromium.json"},
        {L"Software\\Microsoft\\Edge\\NativeMessagingHosts\\lansong.collector",
         L"lansong.collector.chromium.json"},
        {L"Software\\Mozilla\\NativeMessagingHosts\\lansong.collector",
         L"lansong.collector.firefox.json"},
    };
    return keys;
}

std::string fileText(const std::wstring& path) {
    std::string text;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    ::CloseHandle(file);
    return text;
}

TEST(Installer, InstallsSilentlyForThisUserOrForEveryoneAndUninstallsCleanly) {
    for (const InstallMode& mode : installModes()) {
        SCOPED_TRACE(mode.name);
        const MachineState before = MachineState::now();
        ASSERT_EQ(run(L"\"" + setupPath() + L"\" /S" + mode.option), 0);

        std::uint64_t bytes = 0;
        for (const std::wstring& file : installedFiles()) {
            EXPECT_TRUE(exists(mode.folder + L"\\" + file)) << utf8OfWide(file);
            bytes += fileSize(mode.folder + L"\\" + file);
        }
        EXPECT_TRUE(exists(mode.menu + L"\\" + kProduct + L".lnk"));
        EXPECT_TRUE(exists(mode.menu + L"\\卸载" + kProduct + L".lnk"));
        EXPECT_TRUE(exists(mode.desktop)) << "the desktop shortcut, ticked by default";
        EXPECT_EQ(outputOf(L"\"" + mode.folder + L"\\lansong-cli.exe\" --version"),
                  std::string("lansong-cli ") + LANSONG_EXPECTED_VERSION + "\n");

        // The entry of "Apps and features" in the mode's registry, none in the other one.
        EXPECT_EQ(registryText(mode.root, kUninstallKey, L"DisplayName"), kProduct);
        EXPECT_EQ(registryText(mode.root, kUninstallKey, L"DisplayVersion"),
                  wideOfUtf8(LANSONG_EXPECTED_VERSION));
        EXPECT_EQ(registryText(mode.root, kUninstallKey, L"Publisher"), L"lansong");
        EXPECT_EQ(registryText(mode.root, kUninstallKey, L"DisplayIcon"),
                  mode.folder + L"\\lansong.exe,0");
        EXPECT_EQ(registryText(mode.root, kUninstallKey, L"InstallLocation"), mode.folder);
        const DWORD kilobytes = registryNumber(mode.root, kUninstallKey, L"EstimatedSize");
        EXPECT_GE(kilobytes, bytes / 1024);
        EXPECT_LE(kilobytes, bytes / 1024 + 8);
        EXPECT_FALSE(keyExists(mode.otherRoot, kUninstallKey));
        EXPECT_FALSE(keyExists(mode.otherRoot, kSettingsKey));
        // The browsers find the host in the mode's registry: its registration beside it, which
        // names it there and lets in the extension alone.
        for (const auto& [key, registration] : nativeHostKeys()) {
            EXPECT_EQ(registryText(mode.root, key.c_str(), nullptr),
                      mode.folder + L"\\" + registration)
                << utf8OfWide(key);
            EXPECT_FALSE(keyExists(mode.otherRoot, key.c_str())) << utf8OfWide(key);
            const std::string text = fileText(mode.folder + L"\\" + registration);
            EXPECT_NE(text.find("\"path\": \"lansong-native-host.exe\""), std::string::npos)
                << text;
            EXPECT_NE(text.find(registration.find(L"firefox") != std::wstring::npos
                                    ? "\"allowed_extensions\": [\"collector@lansong.invalid\"]"
                                    : "\"allowed_origins\": [\"chrome-extension://"),
                      std::string::npos)
                << text;
        }
        if (mode.root == HKEY_CURRENT_USER) {
            EXPECT_TRUE(MachineState::now() == before)
                << "the program folders, the common Start menu or HKLM changed";
        }

        // As "Apps and features" or a script runs it: it ends once everything is gone, and says
        // so by its status.
        const std::wstring quiet = registryText(mode.root, kUninstallKey, L"QuietUninstallString");
        ASSERT_NE(quiet.find(L"/S"), std::wstring::npos) << utf8OfWide(quiet);
        EXPECT_EQ(run(quiet), 0);
        for (const std::wstring& file : installedFiles()) {
            if (file != L"uninstall.exe") {
                EXPECT_FALSE(exists(mode.folder + L"\\" + file)) << utf8OfWide(file);
            }
        }
        EXPECT_FALSE(exists(mode.menu));
        EXPECT_FALSE(exists(mode.desktop));
        EXPECT_FALSE(keyExists(mode.root, kUninstallKey));
        EXPECT_FALSE(keyExists(mode.root, kSettingsKey));
        for (const auto& [key, registration] : nativeHostKeys()) {
            EXPECT_FALSE(keyExists(mode.root, key.c_str())) << utf8OfWide(key);
        }
        // The uninstaller itself goes with its folder once it has ended.
        EXPECT_TRUE(waitFor(kWaitLimitMs, [&] { return !exists(mode.folder); }));
        EXPECT_TRUE(MachineState::now() == before || mode.root == HKEY_LOCAL_MACHINE);
    }
}

// The top-level window of `process` of `windowClass` for which `wanted` holds.
HWND windowOf(
    DWORD process, const wchar_t* windowClass,
    const std::function<bool(HWND)>& wanted = [](HWND) { return true; }) {
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        const std::function<bool(HWND)>* wanted;
        HWND found;
    } search{process, windowClass, &wanted, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (owner != s->process || std::wstring(name) != s->windowClass ||
                !::IsWindowVisible(window) || !(*s->wanted)(window)) {
                return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, nullptr);
    return text;
}

TEST(Installer, WaitsForTheRunningWindowAndSilentlyChangesNothingWhileItRuns) {
    const InstallMode mode = installModes().front();
    ASSERT_EQ(run(L"\"" + setupPath() + L"\" /S /NoDesktopShortcut"), 0);
    EXPECT_FALSE(exists(mode.desktop)) << "the shortcut the command line declined";
    const std::wstring program = mode.folder + L"\\lansong.exe";
    const FILETIME installed = lastWrite(program);

    Process window(L"\"" + program + L"\"");
    ASSERT_TRUE(window.started());
    ASSERT_TRUE(waitFor(kWaitLimitMs, [&] { return windowOf(window.id(), kWindowClass); }));

    // The entry's silent uninstall says that it removed nothing.
    const std::wstring uninstall = registryText(mode.root, kUninstallKey, L"UninstallString");
    EXPECT_EQ(run(registryText(mode.root, kUninstallKey, L"QuietUninstallString")), 2);
    EXPECT_EQ(run(L"\"" + setupPath() + L"\" /S"), 2) << "an upgrade in place";
    for (const std::wstring& file : installedFiles()) {
        EXPECT_TRUE(exists(mode.folder + L"\\" + file)) << utf8OfWide(file);
    }
    const FILETIME afterwards = lastWrite(program);
    EXPECT_EQ(::CompareFileTime(&installed, &afterwards), 0);
    EXPECT_TRUE(exists(mode.menu));
    EXPECT_TRUE(keyExists(mode.root, kUninstallKey));

    // With its pages, the uninstaller asks for the window to be closed and waits.
    Process uninstaller(uninstall);
    HWND ask = nullptr;
    ASSERT_TRUE(waitFor(kWaitLimitMs, [&] {
        ask = windowOf(uninstaller.id(), L"#32770", [](HWND box) {
            return textOf(::GetDlgItem(box, 0xFFFF)).find(L"正在运行") != std::wstring::npos;
        });
        return ask != nullptr;
    }));
    ::PostMessageW(ask, WM_COMMAND, IDRETRY, 0);  // not closed yet: asked again
    ::Sleep(1000);
    EXPECT_TRUE(exists(program));
    ASSERT_TRUE(waitFor(kWaitLimitMs, [&] {
        ask = windowOf(uninstaller.id(), L"#32770", [](HWND box) {
            return textOf(::GetDlgItem(box, 0xFFFF)).find(L"正在运行") != std::wstring::npos;
        });
        return ask != nullptr;
    }));
    ::PostMessageW(windowOf(window.id(), kWindowClass), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.wait(kWaitLimitMs), 0);
    ::PostMessageW(ask, WM_COMMAND, IDRETRY, 0);

    // Then its pages: 卸载 on the first, 关闭 once it is done.
    EXPECT_TRUE(waitFor(kRunLimitMs, [&] {
        if (uninstaller.wait(0) != -1) return true;
        if (HWND page = windowOf(uninstaller.id(), L"#32770")) {
            HWND next = ::GetDlgItem(page, IDOK);
            if (next != nullptr && ::IsWindowEnabled(next)) {
                ::PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(next));
            }
        }
        return false;
    }));
    EXPECT_EQ(uninstaller.wait(0), 0);
    EXPECT_FALSE(exists(program));
    EXPECT_FALSE(exists(mode.folder + L"\\lansong-cli.exe"));
    EXPECT_FALSE(exists(mode.menu));
    EXPECT_FALSE(keyExists(mode.root, kUninstallKey));
    EXPECT_TRUE(waitFor(kWaitLimitMs, [&] { return !exists(mode.folder); }))
        << "the uninstaller run in its folder left it behind";
}

}  // namespace
}  // namespace lansong
