// lansong.exe as a user meets it, driven from another process through the window system: the
// window opens with every control at its place and with its texts, clicks follow the option
// rules, and a second start brings the first forward and ends. At 96 and at 144 DPI the window
// lays itself out with every control inside and nothing drawn over another, on the window's
// gradient. With LANSONG_WINDOW_JOB_FOLDER set, a whole job is run from the window in that
// folder (see windows_parity_test).
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h: the progress bar's messages and the known folders.
#include <commctrl.h>
#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <ole2.h>
#include <propidl.h>
#include <shlobj.h>
// After the COM headers, which the lean Windows header leaves out.
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dispatch/job_record.h"
#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/native_path.h"
#include "foundation/win32/wide_text.h"
#include "model/desktop_settings.h"
#include "model/initial_texts.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/recording_opener.h"
#include "model/settings.h"
#include "model/unfinished_job.h"
#include "model/window_helpers.h"
#include "model/window_job.h"
#include "model/window_layout.h"
#include "support/quick_http.h"
#include "support/test_maker_addresses.h"
#include "views/win32/dpi.h"
#include "views/win32/host.h"
#include "views/win32/main_window.h"
#include "views/win32/win32_text.h"

namespace lansong::win32 {
namespace {

constexpr DWORD kStartLimitMs = 30000;
constexpr DWORD kJobLimitMs = 120000;

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.rfind(L'\\') + 1);
}

// A folder of its own to start the window in; it becomes the save folder.
std::wstring freshFolder(const wchar_t* name) {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(::GetTempPathW(MAX_PATH, temp.data()));
    const std::wstring folder = temp + name + L"-" + std::to_wstring(::GetCurrentProcessId()) +
                                L"-" + std::to_wstring(::GetTickCount());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The program's settings in a folder of their own (APPDATA, which the started program inherits),
// remembering `saveFolder` when one is given: a fresh profile, or one that chose a folder.
// A job folder given as `unfinishedJob` is the one the last run ended in.
void freshSettings(const std::wstring& saveFolder = L"", const std::wstring& unfinishedJob = L"") {
    const std::wstring appData = freshFolder(L"lansong-appdata");
    ::_wputenv_s(L"APPDATA", appData.c_str());
    if (saveFolder.empty()) return;
    ::CreateDirectoryW((appData + L"\\lansong").c_str(), nullptr);
    if (FILE* file = ::_wfopen((appData + L"\\lansong\\settings.conf").c_str(), L"wb")) {
        std::string lines = "save_folder=" + utf8OfWide(saveFolder) + "\n";
        if (!unfinishedJob.empty()) lines += "unfinished_job=" + utf8OfWide(unfinishedJob) + "\n";
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
}

std::string fileText(const std::wstring& path) {
    std::string text;
    if (FILE* file = ::_wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

std::wstring picturesFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path))) folder = path;
    ::CoTaskMemFree(path);
    return folder;
}

std::wstring textOf(HWND window) {
    DWORD_PTR length = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

bool waitFor(DWORD limitMs, const std::function<bool()>& condition) {
    for (DWORD waited = 0; waited < limitMs; waited += 50) {
        if (condition()) return true;
        ::Sleep(50);
    }
    return condition();
}

// The top-level window of `process` whose class is `windowClass`, once it is visible.
HWND windowOf(DWORD process, const wchar_t* windowClass) {
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        HWND found;
    } search{process, windowClass, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[64] = {};
            ::GetClassNameW(window, name, 64);
            if (owner != s->process || std::wstring(name) != s->windowClass ||
                !::IsWindowVisible(window)) {
                return TRUE;
            }
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// lansong.exe started in a folder; ended when the test leaves it running.
class Program {
public:
    // `command` replaces lansong.exe and its arguments when given.
    explicit Program(const std::wstring& folder, const std::wstring& arguments = L"",
                     std::wstring command = L"") {
        if (command.empty()) command = L"\"" + programFolder() + L"lansong.exe\"" + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                    folder.c_str(), &startup, &process_) != 0;
    }
    ~Program() {
        if (!started_) return;
        if (running()) ::TerminateProcess(process_.hProcess, 1);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return process_.dwProcessId; }
    bool running() const { return ::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    HWND waitForWindow(const wchar_t* windowClass = kWindowClass) const {
        HWND found = nullptr;
        waitFor(kStartLimitMs, [&] { return (found = windowOf(id(), windowClass)) != nullptr; });
        return found;
    }
    // The exit status once it has ended, or -1 when it is still running after `limitMs`.
    long waitForExit(DWORD limitMs) const {
        if (::WaitForSingleObject(process_.hProcess, limitMs) != WAIT_OBJECT_0) return -1;
        DWORD status = 0;
        ::GetExitCodeProcess(process_.hProcess, &status);
        return static_cast<long>(status);
    }

private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

HWND controlIn(HWND window, Control control) {
    return ::GetDlgItem(window, controlId(control));
}

bool isChecked(HWND window, Control control) {
    return ::SendMessageW(controlIn(window, control), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

TEST(Window, OpensWithEveryControlAtItsPlaceWithItsTextsAndStates) {
    const std::wstring folder = freshFolder(L"lansong-window");
    freshSettings();
    Program program(folder);
    ASSERT_TRUE(program.started());
    HWND window = program.waitForWindow();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(textOf(window), wideOfUtf8(settings::applicationTitle));
    RECT inside{};
    ::GetClientRect(window, &inside);
    EXPECT_EQ(inside.right, kWindowWidth);
    EXPECT_EQ(inside.bottom, kWindowHeight);

    const MainWindowModel model;  // the initial states
    for (const ControlPlace& place : controlPlaces()) {
        SCOPED_TRACE(controlName(place.control));
        HWND control = controlIn(window, place.control);
        ASSERT_NE(control, nullptr);
        RECT at{};
        ::GetWindowRect(control, &at);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&at), 2);
        EXPECT_EQ(at.left, place.x);
        EXPECT_EQ(at.top, place.y);
        EXPECT_EQ(at.right - at.left, place.width);
        EXPECT_EQ(at.bottom - at.top, place.height);
        if (place.kind == ControlKind::lineBox) {
            // A box the user can't type into is read-only, not greyed, so its text stays dark.
            EXPECT_TRUE(::IsWindowEnabled(control));
            EXPECT_EQ((::GetWindowLongPtrW(control, GWL_STYLE) & ES_READONLY) == 0,
                      model.enabled(place.control));
        } else {
            EXPECT_EQ(::IsWindowEnabled(control) != 0, model.enabled(place.control));
        }

        const std::wstring shown = textOf(control);
        switch (place.kind) {
            case ControlKind::checkBox:
            case ControlKind::radioButton:
                EXPECT_EQ(isChecked(window, place.control), model.checked(place.control));
                EXPECT_EQ(shown, wideText(model.text(place.control)));
                break;
            case ControlKind::linkLabel:
                EXPECT_NE(shown.find(wideText(model.text(place.control))), std::wstring::npos)
                    << utf8OfWide(shown);
                break;
            case ControlKind::lineBox:
                // The save folder of a fresh profile: the pictures folder, not where the
                // program was started (from the Start menu, its own folder).
                EXPECT_EQ(shown, picturesFolder());
                EXPECT_NE(shown, folder);
                break;
            case ControlKind::picture:
            case ControlKind::progressBar:
                break;
            default:
                EXPECT_EQ(shown, wideText(model.text(place.control))) << utf8OfWide(shown);
                break;
        }
    }
    EXPECT_EQ(textOf(controlIn(window, Control::itemUrlBox)), wideText(placeholderText()));
    EXPECT_EQ(::SendMessageW(controlIn(window, Control::progressBar), PBM_GETPOS, 0, 0), 0);
    for (const CaptionPlace& caption : staticCaptions()) {
        EXPECT_NE(::FindWindowExW(window, nullptr, L"Static", wideOfUtf8(caption.caption).c_str()),
                  nullptr)
            << caption.caption;
    }

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
}

TEST(Window, StartsInTheFolderChosenLastWhileItExists) {
    const std::wstring chosen = freshFolder(L"lansong-chosen");
    for (const bool exists : {true, false}) {
        if (!exists) ::RemoveDirectoryW(chosen.c_str());
        freshSettings(chosen);
        Program program(freshFolder(L"lansong-start"));
        HWND window = program.waitForWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(textOf(controlIn(window, Control::saveFolderBox)),
                  exists ? chosen : picturesFolder());
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
    }
}

TEST(Window, ClicksRunTheOptionRulesAndADoubleClickEmptiesTheBox) {
    Program program(freshFolder(L"lansong-clicks"));
    HWND window = program.waitForWindow();
    ASSERT_NE(window, nullptr);

    // Unchecking the detail pictures takes the package and its link stripping with it.
    ::SendMessageW(controlIn(window, Control::detailImagesOption), BM_CLICK, 0, 0);
    EXPECT_FALSE(isChecked(window, Control::detailImagesOption));
    EXPECT_FALSE(isChecked(window, Control::packageExportOption));
    EXPECT_FALSE(isChecked(window, Control::stripLinksOption));
    EXPECT_FALSE(::IsWindowEnabled(controlIn(window, Control::separatePackageChoice)));
    EXPECT_FALSE(::IsWindowEnabled(controlIn(window, Control::combinedPackageChoice)));
    // Checking the package again brings the detail pictures back, not the stripping.
    ::SendMessageW(controlIn(window, Control::packageExportOption), BM_CLICK, 0, 0);
    EXPECT_TRUE(isChecked(window, Control::detailImagesOption));
    EXPECT_FALSE(isChecked(window, Control::stripLinksOption));
    EXPECT_TRUE(::IsWindowEnabled(controlIn(window, Control::combinedPackageChoice)));
    // The radio buttons choose one of the two.
    ::SendMessageW(controlIn(window, Control::separatePackageChoice), BM_CLICK, 0, 0);
    EXPECT_TRUE(isChecked(window, Control::separatePackageChoice));
    EXPECT_FALSE(isChecked(window, Control::combinedPackageChoice));

    HWND box = controlIn(window, Control::itemUrlBox);
    ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"http://a.example/1.jpg"));
    ::SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(textOf(box), L"");

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
}

TEST(Window, ASecondStartBringsTheFirstForwardAndEnds) {
    const std::wstring folder = freshFolder(L"lansong-twice");
    Program first(folder);
    HWND window = first.waitForWindow();
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(waitFor(kStartLimitMs, [&] { return ::IsIconic(window) != 0; }));

    Program second(folder);
    ASSERT_TRUE(second.started());
    // The second start says why it ends, in a message box of its own.
    HWND box = second.waitForWindow(L"#32770");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box), wideText(secondStartTitle()));
    EXPECT_EQ(textOf(::GetDlgItem(box, 0xFFFF)), wideText(secondStartMessage()));
    EXPECT_EQ(windowOf(second.id(), kWindowClass), nullptr) << "it opens no window of its own";
    EXPECT_TRUE(waitFor(kStartLimitMs, [&] { return ::IsIconic(window) == 0; }))
        << "the first window is restored";
    EXPECT_TRUE(::IsWindowVisible(window));

    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(second.waitForExit(kStartLimitMs), 0);
    EXPECT_TRUE(first.running());
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.waitForExit(kStartLimitMs), 0);
}

// What lansong-native-host.exe answers a browser that starts it with `arguments` and sends
// `message` (JSON) in the native messaging frame: the answer's JSON, empty when none came.
std::string hostAnswer(const std::wstring& arguments, const std::string& message) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    if (!::CreatePipe(&inRead, &inWrite, &inherit, 0)) return {};
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return {};
    ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + programFolder() + L"lansong-native-host.exe\" " + arguments;
    PROCESS_INFORMATION host{};
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &host) != 0;
    ::CloseHandle(inRead);
    ::CloseHandle(outWrite);
    std::string answer;
    if (started) {
        const auto length = static_cast<std::uint32_t>(message.size());
        std::string frame(reinterpret_cast<const char*>(&length), 4);
        frame += message;
        DWORD written = 0;
        ::WriteFile(inWrite, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr);
        ::CloseHandle(inWrite);
        inWrite = nullptr;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            answer.append(buffer, got);
        }
        ::WaitForSingleObject(host.hProcess, kStartLimitMs);
        ::CloseHandle(host.hThread);
        ::CloseHandle(host.hProcess);
    }
    if (inWrite != nullptr) ::CloseHandle(inWrite);
    ::CloseHandle(outRead);
    return answer.size() >= 4 ? answer.substr(4) : std::string();
}

// The browser's host hands the running window what the extension sends: the window adds the
// lines to its box and runs them, and the host answers the extension so; a message from another
// extension is refused and reaches nothing. With no window open, the host opens one.
TEST(Window, TheBrowsersHostHandsItLinesAndTellsTheExtensionWhatBecameOfThem) {
    const std::wstring folder = freshFolder(L"lansong-host");
    freshSettings(folder);
    Program program(folder);
    HWND window = program.waitForWindow();
    ASSERT_NE(window, nullptr);
    const std::string links =
        R"({"kind":"links","url":"https://shop.example/","items":["http://127.0.0.1:1/item.htm?id=5"]})";

    EXPECT_EQ(
        hostAnswer(L"chrome-extension://aaaabbbbccccddddeeeeffffgggghhhh/", links),
        R"({"error":"岚松采集器只接受它自己的浏览器扩展发来的内容。","ok":false,"reason":"foreign-caller"})");
    EXPECT_EQ(textOf(controlIn(window, Control::itemUrlBox)), wideText(placeholderText()));

    // The window may still be starting: the host asks again until it takes lines.
    EXPECT_EQ(hostAnswer(L"chrome-extension://" + wideOfUtf8(LANSONG_CHROMIUM_EXTENSION_ID) +
                             L"/ --parent-window=0",
                         links),
              R"({"ok":true,"state":"started"})");
    EXPECT_EQ(textOf(controlIn(window, Control::itemUrlBox)), L"http://127.0.0.1:1/item.htm?id=5");

    // A page is saved among the program's own, under a fresh name, and handed over as its path.
    const std::string page =
        R"({"kind":"page","url":"http://127.0.0.1:1/item.htm?id=7","html":"<html><title>t</title></html>"})";
    // It waits for the job before it, or runs at once when that one has ended.
    const std::string answer =
        hostAnswer(L"/x/lansong.collector.json collector@lansong.invalid", page);
    EXPECT_TRUE(answer == R"({"ok":true,"state":"queued"})" ||
                answer == R"({"ok":true,"state":"started"})")
        << answer;
    const std::wstring box = textOf(controlIn(window, Control::itemUrlBox));
    PWSTR localAppData = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &localAppData)));
    const std::wstring pages = std::wstring(localAppData) + L"\\lansong\\browser-pages\\page-";
    ::CoTaskMemFree(localAppData);
    const std::size_t line = box.find(L"\r\n");
    ASSERT_NE(line, std::wstring::npos) << utf8OfWide(box);
    EXPECT_EQ(box.compare(line + 2, pages.size(), pages), 0) << utf8OfWide(box);
    EXPECT_EQ(box.substr(box.size() - 6), L".mhtml");
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);

    // With no window open, the host starts one and hands it the lines once it takes them.
    EXPECT_EQ(hostAnswer(L"chrome-extension://" + wideOfUtf8(LANSONG_CHROMIUM_EXTENSION_ID) + L"/",
                         links),
              R"({"ok":true,"state":"started"})");
    HWND started = nullptr;
    ASSERT_TRUE(waitFor(kStartLimitMs, [&] {
        return (started = ::FindWindowW(kWindowClass, nullptr)) != nullptr;
    }));
    EXPECT_EQ(textOf(controlIn(started, Control::itemUrlBox)), L"http://127.0.0.1:1/item.htm?id=5");
    DWORD process = 0;
    ::GetWindowThreadProcessId(started, &process);
    HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
    ::PostMessageW(started, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(handle, kStartLimitMs), WAIT_OBJECT_0);
    ::CloseHandle(handle);
}

// A start after a run that ended in the middle of a job asks whether to continue it; 否 leaves
// it, told on the status line; 是 runs the job's lines again. Either way it is asked once.
TEST(Window, OffersTheJobTheLastRunEndedIn) {
    const std::wstring folder = freshFolder(L"lansong-unfinished");
    const std::wstring jobFolder = folder + L"\\20143587共淘图1个地址";
    ASSERT_TRUE(::CreateDirectoryW(jobFolder.c_str(), nullptr));
    // The record of a job whose only line had started when the run ended; nothing answers at
    // its address, so the continued line fails at once.
    const Text save = textOfNativePath(utf8OfWide(folder));
    JobRecordWriter record(FolderTree(save),
                           textOfNativePath(utf8OfWide(jobFolder)) + "\\" + jobRecordFileName(),
                           newJobId());
    JobOptions options;
    ASSERT_TRUE(record.jobStarted(GBK_TEXT("2014-03-05 08:07:30"), options,
                                  {Text("http://127.0.0.1:9/p/1.jpg")}));
    ASSERT_TRUE(record.lineStarted(1, options, Text()));

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        freshSettings(folder, jobFolder);
        const std::wstring settingsFile =
            std::wstring(::_wgetenv(L"APPDATA")) + L"\\lansong\\settings.conf";
        Program program(folder);
        HWND box = program.waitForWindow(L"#32770");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(textOf(::GetDlgItem(box, 0xFFFF)).rfind(wideText(continueQuestion()), 0), 0u);
        HWND window = program.waitForWindow();
        ASSERT_NE(window, nullptr);
        HWND status = controlIn(window, Control::statusLabel);
        ::PostMessageW(box, WM_COMMAND, yes ? IDYES : IDNO, 0);
        if (yes) {
            const std::wstring finished = wideText(GBK_TEXT("全部下载完毕"));
            EXPECT_TRUE(waitFor(kJobLimitMs, [&] {
                return textOf(status).find(finished) != std::wstring::npos;
            })) << utf8OfWide(textOf(status));
        } else {
            EXPECT_TRUE(waitFor(kStartLimitMs, [&] {
                return textOf(status).find(L"继续未完成的任务") != std::wstring::npos;
            })) << utf8OfWide(textOf(status));
        }
        // Asked once, either way; a job that ran to its end is no longer remembered.
        EXPECT_TRUE(waitFor(kStartLimitMs, [&] {
            return fileText(settingsFile).find("unfinished_job") == std::string::npos;
        })) << fileText(settingsFile);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
    }
}

// fixture_site.py, where the window's jobs fetch from: what it was asked, and its failing
// addresses turned off and on.
class FixtureSite {
public:
    FixtureSite() {
        if (const char* site = std::getenv("LANSONG_FIXTURE_SITE")) base_ = site;
    }
    bool present() const { return !base_.empty(); }
    std::string url(const std::string& path) const { return base_ + path; }
    void failingAnswer(bool answer) { client_.fetch(url(answer ? "/__up" : "/__down")); }
    // The paths asked since the last call, without their queries, sorted.
    std::vector<std::string> askedPaths() {
        const HttpResponse response = client_.fetch(url("/__heads"));
        std::istringstream heads(std::string(response.body.begin(), response.body.end()));
        std::vector<std::string> paths;
        for (std::string line; std::getline(heads, line);) {
            if (line.rfind("GET ", 0) != 0) continue;
            const std::string target = line.substr(4, line.find(' ', 4) - 4);
            paths.push_back(target.substr(0, target.find('?')));
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }

private:
    std::string base_;
    HttpClient client_;
};

std::wstring clipboardText() {
    std::wstring text;
    if (!waitFor(kStartLimitMs, [] { return ::OpenClipboard(nullptr) != FALSE; })) return text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* held = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = held;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

void setClipboardText(const std::wstring& text) {
    if (!waitFor(kStartLimitMs, [] { return ::OpenClipboard(nullptr) != FALSE; })) return;
    ::EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
    ::CloseClipboard();
}

// The folders directly in `folder`.
std::vector<std::wstring> foldersIn(const std::wstring& folder) {
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return folders;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") {
            folders.push_back(folder + L"\\" + name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return folders;
}

// The fixture's pictures (their contents start "PICTURE") under `folder` and its folders, sorted.
std::vector<std::string> picturesUnder(const std::wstring& folder) {
    std::vector<std::string> pictures;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return pictures;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const std::vector<std::string> below = picturesUnder(path);
            pictures.insert(pictures.end(), below.begin(), below.end());
        } else if (const std::string content = fileText(path); content.rfind("PICTURE", 0) == 0) {
            pictures.push_back(content);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// The window's right-click menu opened and its entry at `position` picked with the keys, as a
// user without a mouse would; true once the menu has closed.
bool pickFromMenu(const Program& program, HWND window, int position) {
    // The pointer away from where the menu opens, so that it selects nothing.
    ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    ::PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    HWND menu = program.waitForWindow(L"#32768");
    if (menu == nullptr) return false;
    for (int i = 0; i <= position; ++i) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menu, WM_CHAR, L'\r', 0);
    return waitFor(kStartLimitMs, [&] { return windowOf(program.id(), L"#32768") == nullptr; });
}

// A job whose list has a picture gone, a picture whose server is busy at every try and an item
// page gone, beside pictures and an item page that answer: its failures are listed apart from
// the log, copied, and run again alone in the job's folder once their addresses answer.
TEST(WindowFailures, AreListedCopiedAndRunAgainAloneInTheJobFolder) {
    FixtureSite site;
    if (!site.present()) GTEST_SKIP() << "runs under fixture_site.py";
    site.failingAnswer(false);
    const std::wstring gone = wideOfUtf8(site.url("/p/gone.jpg"));
    const std::wstring busy = wideOfUtf8(site.url("/p/busy.jpg"));
    const std::wstring late = wideOfUtf8(site.url("/late.htm?id=7"));
    const std::wstring lines = wideOfUtf8(site.url("/p/ok1.jpg")) + L"\r\n" + gone + L"\r\n" +
                               busy + L"\r\n" + late + L"\r\n" +
                               wideOfUtf8(site.url("/item.htm?id=8")) + L"\r\n" +
                               wideOfUtf8(site.url("/p/ok2.jpg"));
    // The failures' entries, first in the menu.
    const int show = 0, copy = 1, retry = 2;
    site.askedPaths();

    const std::wstring folder = freshFolder(L"lansong-failures");
    freshSettings(folder);
    Program program(folder);
    HWND window = program.waitForWindow();
    ASSERT_NE(window, nullptr);
    // No data package: the job asks for the pictures and pages alone.
    ::SendMessageW(controlIn(window, Control::packageExportOption), BM_CLICK, 0, 0);
    ASSERT_FALSE(isChecked(window, Control::packageExportOption));
    HWND box = controlIn(window, Control::itemUrlBox);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lines.c_str()));
    HWND start = controlIn(window, Control::startButton);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(start, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kStartLimitMs, &ignored);
    HWND status = controlIn(window, Control::statusLabel);
    const std::wstring finished = wideText(GBK_TEXT("全部下载完毕！"));
    ASSERT_TRUE(waitFor(kJobLimitMs, [&] {
        return ::IsWindowEnabled(start) && textOf(status).find(finished) != std::wstring::npos;
    })) << utf8OfWide(textOf(status));
    EXPECT_EQ(textOf(status), L"（6/6）全部下载完毕！有1个地址处理失败，有2个图片下载失败。");
    const std::vector<std::wstring> jobFolders = foldersIn(folder);
    ASSERT_EQ(jobFolders.size(), 1u);
    EXPECT_EQ(picturesUnder(jobFolders[0]),
              (std::vector<std::string>{"PICTURE M2", "PICTURE OK1", "PICTURE OK2"}));

    // The list: exactly the three failures in line order, each with its line and reason, under
    // the count. The job tells its lines' results in line order, though pictures run side by side.
    ASSERT_TRUE(pickFromMenu(program, window, show));
    HWND listBox = program.waitForWindow(L"#32770");
    ASSERT_NE(listBox, nullptr);
    EXPECT_EQ(textOf(listBox), L"失败的项");
    const std::wstring listed = textOf(::GetDlgItem(listBox, 0xFFFF));
    const auto entry = [](const wchar_t* line, const std::wstring& address, const wchar_t* reason) {
        return std::wstring(line) + L"  " + address + L"\r\n    【失败】" + address + L"：" +
               reason + L"\r\n";
    };
    const std::wstring expected =
        L"上次任务有3项失败：\r\n\r\n" + entry(L"第2行", gone, L"HTTP 404") +
        entry(L"第3行", busy, L"HTTP 503") + entry(L"第4行", late, L"HTTP 404");
    EXPECT_EQ(listed.substr(0, expected.size()), expected) << utf8OfWide(listed);
    EXPECT_EQ(listed.find(L"【失败】", expected.size()), std::wstring::npos) << utf8OfWide(listed);
    ::PostMessageW(listBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitFor(kStartLimitMs, [&] { return !::IsWindow(listBox); }));

    // The copy: each failed address once, one a line, in line order.
    setClipboardText(L"before the copy");
    ASSERT_TRUE(pickFromMenu(program, window, copy));
    const std::wstring copied = gone + L"\r\n" + busy + L"\r\n" + late + L"\r\n";
    EXPECT_TRUE(waitFor(kStartLimitMs, [&] { return clipboardText() == copied; }))
        << utf8OfWide(clipboardText());

    // The retry, once the failing addresses answer: only they are asked for, in the job's
    // folder, which then holds every picture.
    site.askedPaths();
    site.failingAnswer(true);
    ASSERT_TRUE(pickFromMenu(program, window, retry));
    const std::wstring cleanEnd = L"全部下载完毕！";
    EXPECT_TRUE(waitFor(kJobLimitMs, [&] {
        const std::wstring now = textOf(status);
        return ::IsWindowEnabled(start) && now.size() >= cleanEnd.size() &&
               now.compare(now.size() - cleanEnd.size(), cleanEnd.size(), cleanEnd) == 0;
    })) << utf8OfWide(textOf(status));
    EXPECT_EQ(site.askedPaths(),
              (std::vector<std::string>{"/img/m1.jpg", "/late.htm", "/p/busy.jpg", "/p/gone.jpg"}));
    EXPECT_EQ(foldersIn(folder), jobFolders);
    EXPECT_EQ(picturesUnder(jobFolders[0]),
              (std::vector<std::string>{"PICTURE BUSY", "PICTURE GONE", "PICTURE M1", "PICTURE M2",
                                        "PICTURE OK1", "PICTURE OK2"}));

    // Nothing failed: the three entries are greyed and do nothing.
    setClipboardText(L"after the retry");
    for (const int position : {copy, retry, show}) {
        ASSERT_TRUE(pickFromMenu(program, window, position));
    }
    EXPECT_FALSE(waitFor(2000, [&] { return windowOf(program.id(), L"#32770") != nullptr; }));
    EXPECT_EQ(clipboardText(), L"after the retry");
    EXPECT_TRUE(site.askedPaths().empty());

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
}

// The system's DPI as wine keeps it, for the programs started while this lives; the setting it
// found comes back afterwards.
class SystemDpi {
public:
    explicit SystemDpi(DWORD dpi) {
        ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                          KEY_READ | KEY_WRITE, nullptr, &key_, nullptr);
        DWORD size = sizeof old_;
        had_ = ::RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(&old_), &size) == ERROR_SUCCESS;
        ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                         sizeof dpi);
    }
    ~SystemDpi() {
        if (had_) {
            ::RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_),
                             sizeof old_);
        } else {
            ::RegDeleteValueW(key_, L"LogPixels");
        }
        ::RegCloseKey(key_);
    }
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD old_ = 0;
    bool had_ = false;
};

struct Drawn {
    std::string name;
    RECT place;
    RECT ink;
};

struct Layout {
    int dpi = 0;
    int width = 0;
    int height = 0;
    RECT outer{};
    RECT work{};
    std::vector<Drawn> drawn;  // bottom to top
};

// The window's own report of its layout (lansong.exe --layout).
std::optional<Layout> readLayout(const std::wstring& path) {
    std::ifstream file(path.c_str());
    if (!file) return std::nullopt;
    Layout layout;
    std::string word;
    file >> word >> layout.dpi >> word >> layout.width >> layout.height;
    for (RECT* rect : {&layout.outer, &layout.work}) {
        file >> word >> rect->left >> rect->top >> rect->right >> rect->bottom;
    }
    Drawn d;
    while (file >> d.name >> d.place.left >> d.place.top >> d.place.right >> d.place.bottom >>
           d.ink.left >> d.ink.top >> d.ink.right >> d.ink.bottom) {
        layout.drawn.push_back(d);
    }
    return layout;
}

bool meet(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool holds(const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string show(const RECT& r) {
    std::ostringstream out;
    out << '(' << r.left << ',' << r.top << ")-(" << r.right << ',' << r.bottom << ')';
    return out.str();
}

// The places the table gives at `dpi`, by the names the report uses.
std::map<std::string, RECT> tablePlaces(UINT dpi) {
    std::map<std::string, RECT> places;
    int caption = 0;
    for (const CaptionPlace& c : staticCaptions()) {
        places["caption" + std::to_string(++caption)] =
            scaledPlace(c.x, c.y, c.width, c.height, dpi);
    }
    for (const ControlPlace& p : controlPlaces()) {
        places[controlName(p.control)] = scaledPlace(p.x, p.y, p.width, p.height, dpi);
    }
    return places;
}

class GdiplusSession {
public:
    GdiplusSession() {
        const Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
};

// The skin's gradient at row `y` of a window `height` high.
Rgb gradientAt(LONG y, int height) {
    const SkinColours& skin = skinColours();
    const auto mix = [&](int top, int bottom) {
        return static_cast<std::uint8_t>(top + (bottom - top) * y / height);
    };
    return {mix(skin.windowTop.red, skin.windowBottom.red),
            mix(skin.windowTop.green, skin.windowBottom.green),
            mix(skin.windowTop.blue, skin.windowBottom.blue)};
}

bool looksLike(const Gdiplus::Color& seen, Rgb wanted) {
    const auto close = [](int a, int b) { return a - b <= 3 && b - a <= 3; };
    return close(seen.GetR(), wanted.red) && close(seen.GetG(), wanted.green) &&
           close(seen.GetB(), wanted.blue);
}

std::vector<std::string> kindsOverTheGradient() {
    std::vector<std::string> names;
    for (const ControlPlace& p : controlPlaces()) {
        switch (p.kind) {
            case ControlKind::label:
            case ControlKind::clickLabel:
            case ControlKind::linkLabel:
            case ControlKind::checkBox:
            case ControlKind::radioButton:
                names.push_back(controlName(p.control));
                break;
            default:
                break;
        }
    }
    for (std::size_t i = 1; i <= staticCaptions().size(); ++i) {
        names.push_back("caption" + std::to_string(i));
    }
    return names;
}

// The window drawn at each DPI, as it reports its layout and as its picture shows it.
TEST(WindowLayout, FitsEveryControlInsideWithNothingDrawnOverAnotherAt96And144Dpi) {
    const GdiplusSession gdiplus;
    for (const UINT dpi : {96u, 144u}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        const std::wstring folder = freshFolder(L"lansong-dpi");
        const std::wstring layoutFile = folder + L"\\layout.txt";
        const std::wstring pictureFile = folder + L"\\window.png";
        {
            const SystemDpi system(dpi);
            Program program(
                folder, L" --layout \"" + layoutFile + L"\" --screenshot \"" + pictureFile + L"\"");
            ASSERT_TRUE(program.started());
            ASSERT_EQ(program.waitForExit(kStartLimitMs), 0);
        }
        const std::optional<Layout> layout = readLayout(layoutFile);
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->dpi, static_cast<int>(dpi));
        EXPECT_EQ(layout->width, scaled(kWindowWidth, dpi));
        EXPECT_EQ(layout->height, scaled(kWindowHeight, dpi));

        const std::map<std::string, RECT> table = tablePlaces(dpi);
        ASSERT_EQ(layout->drawn.size(), table.size());
        const RECT inside = {0, 0, layout->width, layout->height};
        for (std::size_t i = 0; i < layout->drawn.size(); ++i) {
            const Drawn& d = layout->drawn[i];
            SCOPED_TRACE(d.name);
            ASSERT_TRUE(table.count(d.name));
            EXPECT_EQ(show(d.place), show(table.at(d.name)));
            EXPECT_TRUE(holds(inside, d.place)) << show(d.place);
            EXPECT_TRUE(holds(d.place, d.ink)) << "its content is cut: " << show(d.ink);
            // A control above covers whatever lies under its place.
            for (std::size_t j = i + 1; j < layout->drawn.size(); ++j) {
                EXPECT_FALSE(meet(d.ink, layout->drawn[j].place))
                    << show(d.ink) << " lies under " << layout->drawn[j].name << ' '
                    << show(layout->drawn[j].place);
            }
        }

        // Beside their text, labels, links, options and captions show the window's gradient.
        Gdiplus::Bitmap picture(pictureFile.c_str());
        ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
        ASSERT_EQ(static_cast<int>(picture.GetHeight()), layout->height);
        const std::vector<std::string> transparent = kindsOverTheGradient();
        for (std::size_t i = 0; i < layout->drawn.size(); ++i) {
            const Drawn& d = layout->drawn[i];
            if (std::find(transparent.begin(), transparent.end(), d.name) == transparent.end()) {
                continue;
            }
            // Past the text, short of whatever lies on top.
            LONG right = d.place.right;
            for (std::size_t j = i + 1; j < layout->drawn.size(); ++j) {
                const RECT& above = layout->drawn[j].place;
                if (meet(d.place, above) && above.left >= d.ink.right) {
                    right = std::min(right, above.left);
                }
            }
            if (right - d.ink.right < 6) continue;
            const int x = (d.ink.right + right) / 2;
            for (const LONG y :
                 {d.place.top + 1, (d.place.top + d.place.bottom) / 2, d.place.bottom - 2}) {
                Gdiplus::Color seen;
                picture.GetPixel(x, y, &seen);
                EXPECT_TRUE(looksLike(seen, gradientAt(y, layout->height)))
                    << d.name << " at " << x << ',' << y << " shows " << std::hex
                    << seen.GetValue();
            }
        }
    }
}

// Laptop screens as wine's virtual desktops with its taskbar: the window opens inside the work
// area, centred, at the largest DPI up to the screen's at which it fits, every control at the
// table's place at that DPI.
TEST(WindowLayout, FitsTheWorkAreaOfSmallScreensAtTheLargestScaleThatFits) {
    const struct {
        const wchar_t* size;
        UINT dpi;
    } screens[] = {{L"1366x768", 120}, {L"1280x800", 144}, {L"1920x1080", 144}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(utf8OfWide(screen.size) + " at " + std::to_string(screen.dpi) + " DPI");
        const std::wstring folder = freshFolder(L"lansong-fit");
        const std::wstring layoutFile = folder + L"\\layout.txt";
        {
            const SystemDpi system(screen.dpi);
            // A desktop named "shell" has wine's taskbar.
            Program desktop(folder, L"",
                            L"explorer.exe /desktop=shell," + std::wstring(screen.size) + L" \"" +
                                programFolder() + L"lansong.exe\" --layout \"" + layoutFile +
                                L"\"");
            ASSERT_TRUE(desktop.started());
            ASSERT_TRUE(waitFor(kStartLimitMs, [&] { return !fileText(layoutFile).empty(); }));
            desktop.waitForExit(kStartLimitMs);
        }
        const std::optional<Layout> layout = readLayout(layoutFile);
        ASSERT_TRUE(layout.has_value());
        const RECT& work = layout->work;
        EXPECT_TRUE(holds(work, layout->outer)) << show(layout->outer) << " in " << show(work);
        EXPECT_LT(work.bottom, std::stoi(utf8OfWide(screen.size).substr(5))) << "no taskbar";
        // Centred, give or take a pixel.
        EXPECT_LE(std::abs((layout->outer.left - work.left) - (work.right - layout->outer.right)),
                  1);
        const UINT dpi = static_cast<UINT>(layout->dpi);
        EXPECT_LE(dpi, screen.dpi);
        EXPECT_EQ(layout->width, scaled(kWindowWidth, dpi));
        EXPECT_EQ(layout->height, scaled(kWindowHeight, dpi));
        // The largest: one more DPI would not fit with the frame it has.
        const int frameHeight = (layout->outer.bottom - layout->outer.top) - layout->height;
        if (dpi < screen.dpi) {
            EXPECT_GT(scaled(kWindowHeight, dpi + 1) + frameHeight, work.bottom - work.top);
        }
        const std::map<std::string, RECT> table = tablePlaces(dpi);
        ASSERT_EQ(layout->drawn.size(), table.size());
        const RECT inside = {0, 0, layout->width, layout->height};
        for (const Drawn& d : layout->drawn) {
            // An option's box is the monitor's size: its place may grow about its middle.
            const RECT& wanted = table.at(d.name);
            if (!holds(d.place, wanted) || d.place.left != wanted.left ||
                d.place.right != wanted.right ||
                std::abs((d.place.top + d.place.bottom) - (wanted.top + wanted.bottom)) > 1) {
                EXPECT_EQ(show(d.place), show(wanted)) << d.name;
            }
            EXPECT_TRUE(holds(inside, d.place)) << d.name;
            EXPECT_TRUE(holds(d.place, d.ink)) << d.name << " is cut: " << show(d.ink);
        }
    }
}

// The window's own code, in this process: a move to a monitor of another DPI lays it out anew,
// fonts included, and a link opens its address.
TEST(WindowLayout, LaysItselfOutAnewWhenItsDpiChanges) {
    MainWindowModel model;
    lansong::testing::RecordingOpener opener;
    const SystemClock clock;
    const MakerAddresses pages = lansong::testing::testMakerAddresses();
    MenuActions actions(
        opener, clock, Bytes(), [] {}, pages);
    {
        MainWindow window(model, actions, JobHandlers{});
        ASSERT_TRUE(window.create(::GetModuleHandleW(nullptr), nullptr, nullptr));
        const UINT before = window.dpi();
        RECT suggested = {20, 30, 20 + 1, 30 + 1};
        ::SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(before * 3 / 2, before * 3 / 2),
                       reinterpret_cast<LPARAM>(&suggested));
        const UINT dpi = before * 3 / 2;
        const LayoutReport report = window.layoutReport();
        EXPECT_EQ(report.dpi, dpi);
        EXPECT_EQ(report.width, scaled(kWindowWidth, dpi));
        EXPECT_EQ(report.height, scaled(kWindowHeight, dpi));
        const std::map<std::string, RECT> table = tablePlaces(dpi);
        for (const DrawnPlace& drawn : report.places) {
            EXPECT_EQ(show(drawn.place), show(table.at(drawn.name))) << drawn.name;
        }
        RECT outer{};
        ::GetWindowRect(window.handle(), &outer);
        EXPECT_EQ(outer.left, 20);
        EXPECT_EQ(outer.top, 30);

        HWND status = ::GetDlgItem(window.handle(), controlId(Control::statusLabel));
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(status, WM_GETFONT, 0, 0)), sizeof font,
                     &font);
        EXPECT_EQ(font.lfHeight, -scaled(kWindowFontPixels, dpi));

        ::SendMessageW(::GetDlgItem(window.handle(), controlId(Control::serviceChatLink1)),
                       BM_CLICK, 0, 0);
        EXPECT_EQ(opener.requests,
                  std::vector<std::string>{
                      "address " + utf8OfText(actions.linkAddress(Control::serviceChatLink1))});
    }
    // The window's end asked this thread's loop to end; that loop is the test's, not ended.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class SilentHost : public Host {
public:
    void showMessage(const Text& message, const Text&) override { shown.push_back(message); }
    std::vector<Text> shown;
};

// A job run by the window's own code in this process: the taskbar button follows its lines done
// of all (not each line's bar), the title says them, and at the end the tray's balloon tells
// the new files and failures and opens the job folder when clicked; so does the menu's entry.
TEST(WindowJob, IsFollowedOnTheTaskbarAndInTheTitleAndToldAtItsEnd) {
    MainWindowModel model;
    lansong::testing::RecordingOpener opener;
    const SystemClock clock;
    MenuActions actions(
        opener, clock, Bytes(), [] {}, lansong::testing::testMakerAddresses());
    SilentHost host;
    HttpClient http(lansong::testing::quickHttpOptions());
    WindowJobs jobs(model, host, http, clock, 1);
    const std::wstring folder = freshFolder(L"lansong-follow");
    model.setText(Control::saveFolderBox, textOfNativePath(utf8OfWide(folder)));
    {
        MainWindow window(model, actions, JobHandlers{[&jobs] { jobs.start(); }});
        ASSERT_TRUE(window.create(::GetModuleHandleW(nullptr), nullptr, nullptr));
        ASSERT_TRUE(window.installTrayIcon(::LoadIconW(nullptr, IDI_APPLICATION)));
        std::vector<int> shown;
        std::vector<std::wstring> titles;
        // Nothing listens at port 1: each line fails at once.
        model.setText(Control::itemUrlBox,
                      "http://127.0.0.1:1/a.jpg\r\nhttp://127.0.0.1:1/b.jpg\r\n"
                      "http://127.0.0.1:1/c.jpg\r\nhttp://127.0.0.1:1/d.jpg");
        ASSERT_TRUE(jobs.start());
        const auto pump = [&] {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            const int percent = window.taskbar().shownPercent();
            if (shown.empty() || shown.back() != percent) shown.push_back(percent);
            std::wstring title(256, L'\0');
            title.resize(::GetWindowTextW(window.handle(), title.data(), 256));
            if (titles.empty() || titles.back() != title) titles.push_back(title);
        };
        ASSERT_TRUE(waitFor(kJobLimitMs, [&] {
            pump();
            return !jobs.running() && window.lastNotice().has_value();
        }));
        jobs.waitUntilEnded();
        pump();

        // Up by lines, never back, and gone at the end.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown.back(), -1);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end() - 1)) << shown.size();
        for (const int percent : shown) {
            EXPECT_TRUE(percent == -1 || percent % 25 == 0) << percent;
        }
        const std::wstring title = wideOfUtf8(settings::applicationTitle);
        EXPECT_EQ(titles.back(), title);
        for (const std::wstring& seen : titles) {
            EXPECT_TRUE(seen == title || (seen.rfind(L"（", 0) == 0 &&
                                          seen.find(L"/4）" + title) != std::wstring::npos))
                << utf8OfWide(seen);
        }

        const Text jobFolder = jobs.lastJobFolder();
        ASSERT_TRUE(window.lastNotice().has_value());
        EXPECT_EQ(utf8OfText(window.lastNotice()->title), "全部下载完毕");
        EXPECT_EQ(utf8OfText(window.lastNotice()->message),
                  "新下载0个文件，有4个图片下载失败。点击这里打开任务文件夹。");
        ::SendMessageW(window.handle(), WM_APP + 3, 1, NIN_BALLOONUSERCLICK);
        ::SendMessageW(window.handle(), WM_COMMAND, 1903, 0);
        EXPECT_EQ(opener.requests, (std::vector<std::string>{"open " + utf8OfText(jobFolder),
                                                             "open " + utf8OfText(jobFolder)}));
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Runs `inspect` on this thread's loop every 50 ms while a modal box or dialog of this thread
// is open, until it returns true; `open` opens it (and returns once it is closed).
void whileOpen(const std::function<void()>& open, std::function<bool()> inspect) {
    static std::function<bool()>* current = nullptr;
    current = &inspect;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        if (current != nullptr && (*current)()) current = nullptr;
    });
    open();
    ::KillTimer(nullptr, timer);
    current = nullptr;
}

// The visible dialog box of this thread titled `title`.
HWND dialogTitled(const std::wstring& title) {
    std::pair<std::wstring, HWND> wanted{title, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* w = reinterpret_cast<std::pair<std::wstring, HWND>*>(data);
            if (::IsWindowVisible(window) && textOf(window) == w->first) {
                w->second = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.second;
}

int captionWidth(HWND window, const std::wstring& text, bool ofTitle) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (ofTitle) {
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
    }
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    if (ofTitle) ::DeleteObject(font);
    return size.cx;
}

// A window of this process over a model and menu of its own; its messages are drained once
// it is gone, and OLE (drops, the folder picker) ends after it when a test began it.
class WindowInProcess : public ::testing::Test {
protected:
    WindowInProcess()
        : actions(
              opener, clock, Bytes(), [] {}, lansong::testing::testMakerAddresses()) {}
    ~WindowInProcess() override {
        window.reset();
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (ole) ::OleUninitialize();
    }
    // False when the window could not be made.
    bool open(bool shown = true) {
        window.emplace(model, actions, JobHandlers{});
        if (!window->create(::GetModuleHandleW(nullptr), nullptr, nullptr)) return false;
        if (shown) window->show(SW_SHOW);
        return true;
    }

    MainWindowModel model;
    lansong::testing::RecordingOpener opener;
    const SystemClock clock;
    MenuActions actions;
    std::optional<MainWindow> window;
    bool ole = false;
};
using WindowMessages = WindowInProcess;
using WindowSettings = WindowInProcess;
using WindowDrops = WindowInProcess;
using WindowFolders = WindowInProcess;

// The window's message boxes, from its own code in this process: in front, their titles whole,
// and the failures' box, for a page that is no item page, with buttons that open it in the
// browser and choose the browser's login, each caption whole.
TEST_F(WindowMessages, ComeToTheFrontWithTheirTitlesAndButtonsWhole) {
    ASSERT_TRUE(open());
    int picks = 0;
    actions.setPicker([&picks](const Text&, const Text&, const std::vector<Text>&, std::size_t) {
        ++picks;
        return std::optional<std::size_t>();
    });

    // A short message: its box is as wide as its title needs.
    Win32Host host;
    host.setWindow(window->handle(), &window->relay());
    bool seen = false;
    whileOpen([&] { lansong::showMessage(host, GBK_TEXT("完成")); },
              [&] {
                  HWND box = dialogTitled(L"信息：");
                  if (box == nullptr) return false;
                  seen = true;
                  RECT outer{};
                  ::GetWindowRect(box, &outer);
                  EXPECT_GE(outer.right - outer.left,
                            captionWidth(box, L"信息：", true) + 2 * ::GetSystemMetrics(SM_CXSIZE));
                  EXPECT_EQ(::GetForegroundWindow(), box);
                  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                  return true;
              });
    EXPECT_TRUE(seen);

    model.startFailures("C:\\job");
    const Text page = "http://127.0.0.1:1/item.htm?id=7";
    model.reportFailure(FailedItem{1, page, page, chineseWords(reasonOf(ReasonKind::notAnItemPage)),
                                   reasonOf(ReasonKind::notAnItemPage)});
    for (const int answer : {IDYES, IDNO}) {
        std::vector<std::wstring> captions;
        whileOpen([&] { ::SendMessageW(window->handle(), WM_COMMAND, 1900, 0); },
                  [&] {
                      HWND box = dialogTitled(L"失败的项");
                      if (box == nullptr) return false;
                      LONG lastRight = -1;
                      for (const int id : {IDYES, IDNO, IDCANCEL}) {
                          HWND button = ::GetDlgItem(box, id);
                          const std::wstring caption = textOf(button);
                          captions.push_back(caption);
                          RECT at{};
                          ::GetClientRect(button, &at);
                          EXPECT_LE(captionWidth(button, caption, false), at.right) << id;
                          // A row, side by side.
                          RECT place{};
                          ::GetWindowRect(button, &place);
                          if (lastRight >= 0) {
                              EXPECT_GT(place.left, lastRight) << id;
                              EXPECT_LT(place.left - lastRight, 40) << id;
                          }
                          lastRight = place.right;
                      }
                      EXPECT_EQ(::GetForegroundWindow(), box);
                      ::PostMessageW(box, WM_COMMAND, answer, 0);
                      return true;
                  });
        EXPECT_EQ(captions, (std::vector<std::wstring>{L"在浏览器中打开", L"使用浏览器的登录信息…",
                                                       L"关闭"}));
    }
    EXPECT_EQ(opener.requests, std::vector<std::string>{"address " + utf8OfText(page)});
    EXPECT_EQ(picks, 1);

    // The box of a job stopped at a wall: its three buttons, each answering as it says.
    const struct {
        int button;
        WallAnswer answer;
    } pressed[] = {
        {IDYES, WallAnswer::openInBrowser}, {IDNO, WallAnswer::goOn}, {IDCANCEL, WallAnswer::stop}};
    for (const auto& press : pressed) {
        std::vector<std::wstring> captions;
        WallAnswer answer = WallAnswer::stop;
        whileOpen(
            [&] { answer = host.askAtWall(GBK_TEXT("第1个地址需要登录"), GBK_TEXT("信息：")); },
            [&] {
                HWND box = dialogTitled(L"信息：");
                if (box == nullptr) return false;
                for (const int id : {IDYES, IDNO, IDCANCEL})
                    captions.push_back(textOf(::GetDlgItem(box, id)));
                ::PostMessageW(box, WM_COMMAND, press.button, 0);
                return true;
            });
        EXPECT_EQ(captions, (std::vector<std::wstring>{L"在浏览器中打开", L"继续", L"停止"}));
        EXPECT_EQ(answer, press.answer);
    }
}

// The jobs' User-Agent of the user's own: the menu's pick asks in a box of one line, which
// offers the agent kept, sends what is typed to the settings on 确定 and nothing on 取消.
TEST_F(WindowSettings, AnAgentOfTheUsersOwnIsTypedInItsBox) {
    freshSettings();
    ASSERT_TRUE(open());
    // The popup of choices answers 自定义 at once.
    actions.setPicker([](const Text&, const Text&, const std::vector<Text>&, std::size_t) {
        return std::optional<std::size_t>(2);
    });
    const struct {
        const wchar_t* typed;
        int button;
        const wchar_t* offered;
        std::string kept;
    } steps[] = {
        {L"ShopBrowser/3.0 (Windows NT 10.0)", IDOK, L"", "ShopBrowser/3.0 (Windows NT 10.0)"},
        {L"Other/1.0", IDCANCEL, L"ShopBrowser/3.0 (Windows NT 10.0)",
         "ShopBrowser/3.0 (Windows NT 10.0)"}};
    for (const auto& step : steps) {
        std::wstring offered;
        bool seen = false;
        whileOpen([&] { actions.run(MenuCommand::chooseUserAgent); },
                  [&] {
                      HWND box = dialogTitled(L"浏览器标识");
                      if (box == nullptr) return false;
                      seen = true;
                      HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
                      EXPECT_NE(edit, nullptr);
                      offered = textOf(edit);
                      ::SetWindowTextW(edit, step.typed);
                      EXPECT_EQ(textOf(::GetDlgItem(box, IDOK)), L"确定");
                      EXPECT_EQ(textOf(::GetDlgItem(box, IDCANCEL)), L"取消");
                      ::PostMessageW(box, WM_COMMAND, step.button, 0);
                      return true;
                  });
        EXPECT_TRUE(seen);
        EXPECT_EQ(offered, step.offered);
        EXPECT_EQ(loadDesktopSettings().userAgent, step.kept);
    }
}

// Links and text dragged from a browser, and files from Explorer, through the input box's OLE
// drop target (fed here with what the clipboard holds, as a drag would carry it).
TEST_F(WindowDrops, TextAndLinksFromABrowserAddTheirLinesAndFilesStillCome) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ole = true;
    const std::wstring folder = freshFolder(L"lansong-drops");
    const std::wstring csv = folder + L"\\包.csv";
    if (FILE* file = ::_wfopen(csv.c_str(), L"wb")) std::fclose(file);
    ASSERT_TRUE(open(false));
    IDropTarget* target = window->dropTarget();
    ASSERT_NE(target, nullptr);
    const auto dropClipboard = [&](const std::function<void()>& fill) {
        ASSERT_TRUE(::OpenClipboard(window->handle()));
        ::EmptyClipboard();
        fill();
        ::CloseClipboard();
        IDataObject* data = nullptr;
        ASSERT_EQ(::OleGetClipboard(&data), S_OK);
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        target->DragEnter(data, MK_LBUTTON, POINTL{10, 10}, &effect);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        target->Drop(data, MK_LBUTTON, POINTL{10, 10}, &effect);
        data->Release();
    };
    const auto put = [](UINT format, const void* bytes, std::size_t size) {
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        std::memcpy(::GlobalLock(memory), bytes, size);
        ::GlobalUnlock(memory);
        ::SetClipboardData(format, memory);
    };
    const auto putText = [&](UINT format, const std::wstring& text) {
        put(format, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    };
    dropClipboard([&] { putText(CF_UNICODETEXT, L"  http://a.cn/1.jpg\n\nhttp://a.cn/2.jpg "); });
    // A link: the browser's link format wins over its text.
    dropClipboard([&] {
        putText(::RegisterClipboardFormatW(L"UniformResourceLocatorW"),
                L"http://a.cn/item.htm?id=3");
        putText(CF_UNICODETEXT, L"the link's caption");
    });
    EXPECT_EQ(model.text(Control::itemUrlBox),
              "http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg\r\nhttp://a.cn/item.htm?id=3");
    // A data package from Explorer: its path on a line of its own.
    dropClipboard([&] {
        std::vector<char> drop(sizeof(DROPFILES) + (csv.size() + 2) * sizeof(wchar_t), 0);
        auto* files = reinterpret_cast<DROPFILES*>(drop.data());
        files->pFiles = sizeof(DROPFILES);
        files->fWide = TRUE;
        std::memcpy(drop.data() + sizeof(DROPFILES), csv.c_str(), csv.size() * sizeof(wchar_t));
        put(CF_HDROP, drop.data(), drop.size());
    });
    EXPECT_EQ(utf8OfText(model.text(Control::itemUrlBox)),
              "http://a.cn/1.jpg\r\nhttp://a.cn/2.jpg\r\nhttp://a.cn/item.htm?id=3\r\n" +
                  utf8OfWide(csv));
}

// 浏览 opens the folder picker of Vista and later, titled as the window asks; cancelled, it
// changes nothing.
TEST_F(WindowFolders, BrowseOpensTheFolderPickerAndItsCancelKeepsTheFolder) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ole = true;
    model.setText(Control::saveFolderBox, "C:\\");
    ASSERT_TRUE(open());
    bool seen = false;
    whileOpen(
        [&] {
            ::SendMessageW(
                window->handle(), WM_COMMAND,
                MAKEWPARAM(controlId(Control::browseButton), BN_CLICKED),
                reinterpret_cast<LPARAM>(controlIn(window->handle(), Control::browseButton)));
        },
        [&] {
            HWND picker = dialogTitled(wideText(folderChooserTitle()));
            if (picker == nullptr) return false;
            seen = true;
            // The picker of folders, not the old tree: no tree view of its own.
            EXPECT_EQ(::FindWindowExW(picker, nullptr, L"SysTreeView32", nullptr), nullptr);
            ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
    EXPECT_TRUE(seen);
    EXPECT_EQ(model.text(Control::saveFolderBox), "C:\\");
}

// The list of list.txt (UTF-8, one line each) typed into the box, the start button pressed, and
// the window left to run the job to its end.
TEST(WindowJob, RunsTheListOfItsFolderToTheEnd) {
    const wchar_t* given = ::_wgetenv(L"LANSONG_WINDOW_JOB_FOLDER");
    if (given == nullptr) GTEST_SKIP() << "run by windows_parity_tests with a folder and a server";
    const std::wstring folder = given;

    std::string list;
    if (FILE* file = ::_wfopen((folder + L"\\list.txt").c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            list.append(buffer, n);
        }
        std::fclose(file);
    }
    std::string lines;
    for (const char c : list) {
        if (c == '\r') continue;
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    ASSERT_FALSE(lines.empty());

    // The job goes into the folder as if it had been chosen before.
    freshSettings(folder);
    Program program(folder);
    HWND window = program.waitForWindow();
    ASSERT_NE(window, nullptr);
    HWND box = controlIn(window, Control::itemUrlBox);
    HWND start = controlIn(window, Control::startButton);
    // As a paste over the whole box: unlike WM_SETTEXT, it tells the window that the text changed.
    const std::wstring typed = wideOfUtf8(lines);
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    ::SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(typed.c_str()));
    ASSERT_EQ(textOf(box), typed);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(start, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kStartLimitMs, &ignored);

    HWND status = controlIn(window, Control::statusLabel);
    const std::wstring finished = wideText(GBK_TEXT("全部下载完毕"));
    EXPECT_TRUE(waitFor(kJobLimitMs, [&] {
        return ::IsWindowEnabled(start) && textOf(status).find(finished) != std::wstring::npos;
    })) << utf8OfWide(textOf(status));
    std::printf("status: %s\n", utf8OfWide(textOf(status)).c_str());

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(kStartLimitMs), 0);
}

}  // namespace
}  // namespace lansong::win32
