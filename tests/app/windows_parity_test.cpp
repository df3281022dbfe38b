// The same job through lansong-cli here and through lansong-cli.exe under wine, fetching ahead
// and one transfer at a time: the same files (names and bytes), the same standard output and
// error and the same exit status. The one difference allowed is the job folder's name, which
// holds the minute the job started, and its path in the summary line. Also Ctrl-C in the middle
// of a job, and the same job run from lansong.exe's window. Run by `make test-windows`, which
// says where the Windows programs are.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ranges>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/fixture_server.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::FixtureServer;
using testing::listNativeFolder;
using testing::readNativeFile;
using testing::TempFolder;
using testing::writeNativeFile;

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    std::string jobFolder;                     // its name
    std::map<std::string, std::string> files;  // path inside the job folder -> bytes
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void collect(const std::filesystem::path& folder, const std::string& prefix,
             std::map<std::string, std::string>& files) {
    for (const std::string& name : listNativeFolder(folder.string())) {
        const std::filesystem::path path = folder / name;
        if (std::filesystem::is_directory(path)) {
            files[prefix + name + "/"] = "";
            collect(path, prefix + name + "/", files);
        } else {
            files[prefix + name] = readNativeFile(path.string());
        }
    }
}

// Runs `command` in `folder` and gathers what it left there.
CliRun runIn(const TempFolder& folder, const std::string& command) {
    CliRun run;
    const std::string line =
        "cd " + quoted(folder.path()) + " && " + command + " >out.txt 2>err.txt </dev/null";
    const int raw = std::system(line.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readNativeFile(folder.native("out.txt"));
    run.err = readNativeFile(folder.native("err.txt"));
    for (const std::string& name : listNativeFolder(folder.path())) {
        if (std::filesystem::is_directory(folder.native(name))) {
            EXPECT_TRUE(run.jobFolder.empty()) << "more than one job folder";
            run.jobFolder = name;
        }
    }
    if (!run.jobFolder.empty()) collect(folder.native(run.jobFolder), "", run.files);
    return run;
}

// The output with the job folder's name as JOB and the summary's path to it as SAVE/JOB.
std::string normalized(std::string out, const CliRun& run) {
    for (std::size_t at;
         !run.jobFolder.empty() && (at = out.find(run.jobFolder)) != std::string::npos;) {
        out.replace(at, run.jobFolder.size(), "JOB");
    }
    static const std::regex kSummaryPath("(任务文件夹：)[^\n]*JOB  ");
    return std::regex_replace(out, kSummaryPath, "$1SAVE/JOB  ");
}

// File contents with what is bound to differ: the job folder's address in file URLs (its drive
// and temporary folder) and the times the package records.
std::map<std::string, std::string> comparable(std::map<std::string, std::string> files) {
    static const std::regex kFolderAddress("file://(/Z:)?/[^\"]*?/lansong-test-[^/]+/[^/]+/");
    static const std::regex kTime(
        "[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}");
    for (auto& [name, content] : files) {
        content = std::regex_replace(content, kFolderAddress, "file:///SAVE/JOB/");
        content = std::regex_replace(content, kTime, "TIME");
    }
    return files;
}

// A package file as the shop assistant exports it: UTF-16 with its byte-order mark.
std::string packageFile(const std::string& host) {
    const std::u16string text =
        u"version 1.00\r\ntitle,description,picture\r\n\"\u8d27\u54c1\",\"<img src=\"\"http://" +
        std::u16string(host.begin(), host.end()) + u"/desc/a.jpg\"\">\",\"c0:1:0:|http://" +
        std::u16string(host.begin(), host.end()) + u"/pic/c.jpg;\"\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The command line of a run of `program` over list.txt, with no locale of the caller's.
std::string cliCommand(const std::string& program, const std::string& options) {
    return "env -u LC_ALL -u LC_MESSAGES " + program + " " + options + " -i list.txt";
}

// The fixture site of the job and its list: an item page with main, description and style-sheet
// pictures, a direct picture, a missing one and a package file.
struct ParityJob {
    ParityJob() {
        for (const char* path : {"/img/m.jpg", "/img/n.jpg", "/d/p.jpg", "/s/one.jpg",
                                 "/p/direct.jpg", "/desc/a.jpg", "/pic/c.jpg"}) {
            server.serve(path, std::string("PICTURE ") + path + std::string(3, '\0'), "image/jpeg");
        }
        server.serve("/desc3", textOfUtf8("var desc='<p>说明<img src=\"" + server.url("/d/p.jpg") +
                                          "\"></p>';"));
        server.serve("/css/a.css", ".a{background:url(" + server.url("/s/one.jpg") + ")}",
                     "text/css");
        server.serve(
            "/item.htm",
            textOfUtf8("<html><head><title>连衣裙 新款2024</title><link rel=\"stylesheet\" "
                       "href=\"" +
                       server.url("/css/a.css") + "\"></head><body><img src=\"" +
                       server.url("/img/m.jpg_60x60.jpg") + "\"><img src=\"" +
                       server.url("/img/n.jpg_60x60.jpg") + "\"><div data-tfs-url=\"" +
                       server.url("/desc3") + "\"></div></body></html>"));
        const std::string host = server.url("").substr(7);
        const std::string list = server.url("/item.htm") + "?id=7\r\n" +
                                 server.url("/p/direct.jpg") + "\n" + server.url("/p/gone.jpg") +
                                 "\n货品.csv\n";
        for (const TempFolder* folder : {&linuxFolder, &windowsFolder}) {
            writeNativeFile(folder->native("list.txt"), list);
            writeNativeFile(folder->native("货品.csv"), packageFile(host));
            writeNativeFile(folder->native("cookies.txt"),
                            "127.0.0.1\tFALSE\t/\tFALSE\t0\tlogin\tyes\n"
                            "127.0.0.1\tFALSE\t/img/\tFALSE\t0\tpictures\t1\n"
                            "127.0.0.1\tFALSE\t/\tTRUE\t0\tsecure\tno\n");
        }
    }

    // The job through the Linux lansong-cli, in a folder of its own, in Chinese (wine-run gives
    // wine LANG=zh_CN.UTF-8 for its code page).
    CliRun onLinux(const std::string& options = "") const {
        return runIn(linuxFolder,
                     cliCommand("LANG=zh_CN.UTF-8 " + quoted(LANSONG_LINUX_CLI), options));
    }

    FixtureServer server;
    // Each with the list and the package file in it.
    TempFolder linuxFolder;
    TempFolder windowsFolder;
};

const char* windowsVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

TEST(WindowsParityTest, TheSameJobGivesTheSameFilesOutputAndExitStatus) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }

    // Fetching ahead (the default), one transfer at a time, and with a cookie file.
    for (const std::string options : {"", "--parallel 1", "--cookies cookies.txt"}) {
        SCOPED_TRACE(options);
        const ParityJob job;
        const CliRun onLinux = job.onLinux(options);
        const CliRun onWindows =
            runIn(job.windowsFolder,
                  cliCommand("-u LANG " + quoted(wineRun) + " " + quoted(windowsCli), options));

        EXPECT_EQ(onLinux.status, 1) << "one picture is missing on purpose";
        EXPECT_EQ(onWindows.status, onLinux.status);
        EXPECT_NE(onLinux.err.find("/p/gone.jpg"), std::string::npos) << onLinux.err;
        EXPECT_EQ(onWindows.err, onLinux.err);
        EXPECT_EQ(normalized(onWindows.out, onWindows), normalized(onLinux.out, onLinux));
        EXPECT_EQ(onWindows.jobFolder.size(), onLinux.jobFolder.size());
        EXPECT_GE(onLinux.files.size(), 10u) << ::testing::PrintToString(onLinux.files);
        EXPECT_EQ(onWindows.files.size(), onLinux.files.size());
        EXPECT_EQ(comparable(onWindows.files), comparable(onLinux.files));
        EXPECT_NE(comparable(onLinux.files), onLinux.files)
            << "the description's pictures are local";
        // Both programs sent each request the cookies of its path (the secure one goes over
        // http only to libcurl's loopback, so it is left out of the comparison).
        const bool cookies = options.find("--cookies") != std::string::npos;
        for (const auto& request : job.server.requests()) {
            std::string sent;
            for (const auto& part :
                 std::views::split(request.header("Cookie"), std::string_view("; "))) {
                const std::string cookie(part.begin(), part.end());
                if (cookie != "secure=no") sent += (sent.empty() ? "" : "; ") + cookie;
            }
            const char* expected = !cookies                              ? ""
                                   : request.path.rfind("/img/", 0) == 0 ? "pictures=1; login=yes"
                                                                         : "login=yes";
            EXPECT_EQ(sent, expected) << request.target;
        }
    }
}

// Ctrl-C in the middle of a job ends lansong-cli.exe as SIGINT ends lansong-cli: with the
// combined data package on disk holding every item done so far (wine turns the signal into the
// console's Ctrl-C event).
TEST(WindowsCliTest, CtrlCEndsTheJobWithTheCombinedPackageWritten) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }
    FixtureServer server;
    TempFolder folder;
    const auto page = [](const std::string& title) {
        return textOfUtf8("<html><head><title>" + title +
                          "-淘宝网</title></head><body></body></html>");
    };
    server.serve("/item1.htm", page("一"));
    server.serve("/item2.htm", page("二"));
    std::atomic<bool> asked{false};
    std::atomic<bool> release{false};
    // The third item never answers until the test is over.
    server.handle("/item3.htm", [&](const httplib::Request&, httplib::Response& response) {
        asked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        response.status = 500;
    });
    writeNativeFile(folder.native("list.txt"), server.url("/item1.htm?id=1") + "\n" +
                                                   server.url("/item2.htm?id=2") + "\n" +
                                                   server.url("/item3.htm?id=3") + "\n");

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // wine-run ends in exec: the signal reaches the Windows program's own process.
        if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
        // One at a time: the third page asked for is then the sign that two items are done.
        ::execl(wineRun, "wine-run", windowsCli, "-q", "--parallel", "1", "--no-main", "--no-other",
                "-i", "list.txt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    while (!asked && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(asked) << "the job never reached its third line";
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    release = true;

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    std::string job;
    for (const std::string& name : listNativeFolder(folder.path())) {
        if (std::filesystem::is_directory(folder.native(name))) job = name;
    }
    ASSERT_FALSE(job.empty());
    const std::string package = readNativeFile(folder.native(job + "/岚松集萃CSV复合数据包.csv"));
    int lines = 0;
    for (std::size_t at = 0; (at = package.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    EXPECT_EQ(lines - 3, 2) << "three header lines, then one record per item done";
}

// The same list typed into lansong.exe's window and started with its button (window_tests'
// WindowJob case, on a virtual display) leaves the files that lansong-cli leaves.
TEST(WindowsParityTest, AJobRunFromTheWindowLeavesTheFilesOfTheCli) {
    const char* windowTests = windowsVariable("LANSONG_WINDOW_TESTS");
    const char* wineGuiRun = windowsVariable("LANSONG_WINE_GUI_RUN");
    if (windowTests == nullptr || wineGuiRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOW_TESTS and LANSONG_WINE_GUI_RUN name the window's driver";
    }

    const ParityJob job;
    const CliRun onLinux = job.onLinux();
    // wine sees the Linux root as drive Z:.
    std::string path = "Z:" + job.windowsFolder.path();
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    const std::string windowsPath = path;
    const CliRun inWindow =
        runIn(job.windowsFolder, "LANSONG_WINDOW_JOB_FOLDER=" + quoted(windowsPath) + " " +
                                     quoted(wineGuiRun) + " " + quoted(windowTests) +
                                     " --gtest_filter=WindowJob.*");

    EXPECT_EQ(inWindow.status, 0) << inWindow.out << inWindow.err;
    EXPECT_NE(inWindow.out.find("status: "), std::string::npos) << inWindow.out;
    EXPECT_EQ(inWindow.jobFolder.size(), onLinux.jobFolder.size());
    EXPECT_GE(onLinux.files.size(), 10u) << ::testing::PrintToString(onLinux.files);
    EXPECT_EQ(comparable(inWindow.files), comparable(onLinux.files));
}

}  // namespace
}  // namespace lansong
