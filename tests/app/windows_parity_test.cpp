// The same job through lansong-cli here and through lansong-cli.exe under wine, fetching ahead
// and one transfer at a time: the same files (names and bytes), the same standard output and
// error and the same exit status. The one difference allowed is the job folder's name, which
// holds the minute the job started, and its path in the summary line. Also Ctrl-C in the middle
// of a job, a job continued with --continue, and the same job run from lansong.exe's window.
// Run by `make test-windows`, which says where the Windows programs are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <ranges>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dispatch/job_record.h"
#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "support/fixture_server.h"
#include "support/kill_points.h"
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
    static const std::regex kSummaryPath("(任务文件夹：)[^\n]*JOB\n");
    return std::regex_replace(out, kSummaryPath, "$1SAVE/JOB\n");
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
        std::optional<ParityJob> job;
        CliRun onLinux;
        CliRun onWindows;
        // Folders are named by the minute: a pair of runs on either side of one runs again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            job.emplace();
            onLinux = job->onLinux(options);
            onWindows =
                runIn(job->windowsFolder,
                      cliCommand("-u LANG " + quoted(wineRun) + " " + quoted(windowsCli), options));
            if (onWindows.jobFolder == onLinux.jobFolder) break;
        }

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
        for (const auto& request : job->server.requests()) {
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

// A page as Taobao serves it today (UTF-8, its data in one object, protocol-relative and sized
// addresses, a video behind a redirect, a lazy description) gives the same tree on both.
TEST(WindowsParityTest, ATodaysPageGivesTheSameTree) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }
    FixtureServer server;
    const std::string host = server.url("").substr(7);
    const auto serveFixture = [&](const std::string& path, const std::string& file,
                                  const std::string& type) {
        std::string text = readNativeFile(std::string(LANSONG_SITE_FIXTURES) + "/" + file);
        for (std::size_t at = text.find("@HOST@"); at != std::string::npos;
             at = text.find("@HOST@", at + host.size())) {
            text.replace(at, 6, host);
        }
        server.serve(path, text, type);
    };
    serveFixture("/item.htm", "taobao/item.html", "text/html; charset=utf-8");
    serveFixture("/desc/738001", "taobao/description.html", "text/html; charset=utf-8");
    serveFixture("/css/page.css", "taobao/page.css", "text/css");
    for (const char* path :
         {"/img/O1CN01a_!!0-item_pic.jpg", "/img/O1CN01b_!!1.jpg", "/img/O1CN01c.png",
          "/img/O1CN01r_!!1.jpg", "/img/O1CN01k_!!1.jpg", "/img/O1CN01t.jpg", "/desc/d1.jpg",
          "/desc/d2.jpg", "/desc/d3.png", "/img/bg.jpg"}) {
        server.serve(path, std::string("PICTURE ") + path, "image/jpeg");
    }
    server.redirect("/video/3001.mp4", "/cdn/3001.mp4");
    server.serve("/cdn/3001.mp4", "VIDEO", "video/mp4");
    for (const std::string options : {"", "--parallel 1"}) {
        SCOPED_TRACE(options);
        TempFolder linuxFolder;
        TempFolder windowsFolder;
        for (const TempFolder* folder : {&linuxFolder, &windowsFolder})
            writeNativeFile(folder->native("list.txt"), server.url("/item.htm?id=738001") + "\n");
        const CliRun onLinux = runIn(
            linuxFolder, cliCommand("LANG=zh_CN.UTF-8 " + quoted(LANSONG_LINUX_CLI), options));
        const CliRun onWindows =
            runIn(windowsFolder,
                  cliCommand("-u LANG " + quoted(wineRun) + " " + quoted(windowsCli), options));

        EXPECT_EQ(onLinux.status, 0) << onLinux.err;
        EXPECT_EQ(onWindows.status, 0) << onWindows.err;
        EXPECT_EQ(onLinux.files.count("738001_岚松集萃_夏季新款连衣裙 2024 夏/主图视频.mp4"), 1u)
            << ::testing::PrintToString(onLinux.files);
        EXPECT_EQ(comparable(onWindows.files), comparable(onLinux.files));
        EXPECT_EQ(normalized(onWindows.out, onWindows), normalized(onLinux.out, onLinux));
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

// Our temporary files below `folder`, at any depth (the job's record is no temporary file).
std::vector<std::string> partFilesBelow(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".lansong-", 0) == 0 && name.size() > 5 &&
            name.compare(name.size() - 5, 5, ".part") == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Ctrl-C in the middle of sixteen transfers under way leaves no part file on Windows either,
// and tells the command that finishes the job, quoted for cmd.exe (in Chinese, as wine-run's
// locale is); the record the job keeps
// is hidden (wine keeps a file's DOS attributes in its user.DOSATTRIB; 0x2 is hidden).
TEST(WindowsCliTest, CtrlCLeavesNoPartFileAndTellsHowToFinishTheJob) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }
    FixtureServer server;
    TempFolder folder;
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::string list;
    for (int i = 1; i <= 20; ++i) {
        const std::string path = "/stalled/" + std::to_string(i) + ".jpg";
        // 64 KB of 1 MB, then nothing until the test is over.
        server.handle(path, [&](const httplib::Request&, httplib::Response& response) {
            ++started;
            response.set_content_provider(
                1 << 20, "image/jpeg",
                [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        const std::string chunk(64 << 10, 'x');
                        return sink.write(chunk.data(), chunk.size());
                    }
                    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return false;
                });
        });
        list += server.url(path) + "\n";
    }
    const std::string save = folder.native("my 保存");
    ASSERT_TRUE(std::filesystem::create_directory(save));
    writeNativeFile(folder.native("list.txt"), list);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::execl(wineRun, "wine-run", windowsCli, "-q", "--retries", "0", "-o", "my 保存", "-i",
                "list.txt", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    while ((started < 16 || partFilesBelow(save).size() < 16) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(partFilesBelow(save).size(), 16u) << "the transfers never started";
    ::kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    release = true;

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
    EXPECT_EQ(partFilesBelow(save), std::vector<std::string>());
    const std::vector<std::string> jobs = listNativeFolder(save);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string record = save + "/" + jobs[0] + "/" + utf8OfText(jobRecordFileName());
    char attributes[16] = {};
    const ssize_t got =
        ::getxattr(record.c_str(), "user.DOSATTRIB", attributes, sizeof attributes - 1);
    ASSERT_GT(got, 0) << "the record has no attributes of its own";
    EXPECT_EQ(std::strtoul(attributes, nullptr, 16) & 0x2, 0x2u) << attributes;
    // wine sees the Linux root as drive Z:.
    std::string windowsJob = "Z:" + save + "/" + jobs[0];
    std::replace(windowsJob.begin(), windowsJob.end(), '/', '\\');
    const std::string err = readNativeFile(folder.native("err.txt"));
    EXPECT_NE(err.find("lansong-cli: 要完成这个任务，请运行：lansong-cli --continue=\"" +
                       windowsJob + "\"\n"),
              std::string::npos)
        << err;
}

// The site of a job continued: two item pages by id, each with a main picture and description
// pictures, and a direct picture; the paths in `failing` answer 503 until they are taken out.
struct ContinuedJobSite {
    ContinuedJobSite() {
        servePage("/a.htm", "一号", "m1", "/desc/a.js", {"d1", "d2"});
        servePage("/b.htm", "二号", "m2", "/desc/b.js", {"d3"});
        for (const char* name : {"m1", "m2", "d1", "d2", "d3"}) {
            serve(std::string("/img/") + name + ".jpg", std::string("PICTURE ") + name + '\0',
                  "image/jpeg");
        }
        serve("/p/direct.jpg", "PICTURE direct", "image/jpeg");
    }

    void servePage(const std::string& path, const std::string& title, const std::string& main,
                   const std::string& description, const std::vector<std::string>& details) {
        const std::string base = server.url("");
        serve(path,
              textOfUtf8("<html><head><title>" + title +
                         "-淘宝网</title></head><body><ul class=\"tb-thumb\"><li><img src=\"" +
                         base + "/img/" + main +
                         ".jpg_60x60q90.jpg\" /></ul><script>var g_config = {\"descUrl\":\"" +
                         base + description + "\"};</script></body></html>"),
              "text/html; charset=gbk");
        std::string desc = "var desc='<p>";
        for (const std::string& d : details)
            desc += "<img src=\"" + base + "/img/" + d + ".jpg\" />";
        serve(description, textOfUtf8(desc + "</p>';"), "text/html; charset=gbk");
    }

    void serve(const std::string& path, const std::string& body, const std::string& type) {
        server.handle(
            path, [this, path, body, type](const httplib::Request&, httplib::Response& response) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (failing.count(path) != 0) {
                    response.status = 503;
                    return;
                }
                response.set_content(body, type);
            });
    }

    void answerAll() {
        const std::lock_guard<std::mutex> lock(mutex);
        failing.clear();
    }

    // The paths asked for since the last call, sorted.
    std::vector<std::string> asked() {
        std::vector<std::string> paths;
        for (const auto& request : server.requests()) paths.push_back(request.path);
        server.clearRequests();
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    void writeList(const TempFolder& folder) const {
        writeNativeFile(folder.native("list.txt"), server.url("/a.htm?id=1") + "\n" +
                                                       server.url("/b.htm?id=2") + "\n" +
                                                       server.url("/p/direct.jpg") + "\n");
    }

    FixtureServer server;
    std::mutex mutex;
    // A failed line, a failed description picture and a failed direct picture.
    std::set<std::string> failing = {"/b.htm", "/img/d2.jpg", "/p/direct.jpg"};
};

// --continue's own line names the job's start and id, which differ from run to run.
std::string withoutJobStart(const std::string& out) {
    static const std::regex kStart("继续[0-9: -]+开始的任务（[0-9a-f]+）");
    return std::regex_replace(out, kStart, "继续START开始的任务（ID）");
}

// A job whose line, description picture and direct picture failed, continued with --continue
// once the server answers: lansong-cli.exe asks only for what was missing, as lansong-cli does,
// and leaves the files of one uninterrupted run, with a record that reads back here. On a
// folder that holds no record, --continue changes nothing and exits 2.
TEST(WindowsCliTest, AJobContinuedFetchesOnlyWhatWasMissing) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }
    const std::string onWindows = "-u LANG " + quoted(wineRun) + " " + quoted(windowsCli);
    const std::string onLinux = "LANG=zh_CN.UTF-8 " + quoted(LANSONG_LINUX_CLI);
    const auto continueCommand = [](const std::string& program, const std::string& folder) {
        return "env -u LC_ALL -u LC_MESSAGES " + program +
               " --retries 0 --continue=" + quoted(folder);
    };

    ContinuedJobSite site;
    TempFolder linuxFolder;
    TempFolder windowsFolder;
    TempFolder referenceFolder;
    for (const TempFolder* folder : {&linuxFolder, &windowsFolder, &referenceFolder}) {
        site.writeList(*folder);
    }
    const CliRun linuxFirst = runIn(linuxFolder, cliCommand(onLinux, "--retries 0"));
    const CliRun windowsFirst = runIn(windowsFolder, cliCommand(onWindows, "--retries 0"));
    EXPECT_EQ(linuxFirst.status, 1) << linuxFirst.err;
    EXPECT_EQ(windowsFirst.status, 1) << windowsFirst.err;
    ASSERT_FALSE(windowsFirst.jobFolder.empty());
    site.answerAll();
    site.asked();

    const CliRun linuxContinued =
        runIn(linuxFolder, continueCommand(onLinux, linuxFirst.jobFolder));
    const std::vector<std::string> linuxAsked = site.asked();
    const CliRun windowsContinued =
        runIn(windowsFolder, continueCommand(onWindows, windowsFirst.jobFolder));
    const std::vector<std::string> windowsAsked = site.asked();

    EXPECT_EQ(windowsContinued.status, 0) << windowsContinued.out << windowsContinued.err;
    EXPECT_EQ(windowsContinued.jobFolder, windowsFirst.jobFolder);
    // Line 1 reads its page again for the picture it lacks; pictures on disk are not asked for.
    EXPECT_EQ(windowsAsked, (std::vector<std::string>{"/a.htm", "/b.htm", "/desc/a.js",
                                                      "/desc/b.js", "/img/d2.jpg", "/img/d3.jpg",
                                                      "/img/m2.jpg", "/p/direct.jpg"}));
    EXPECT_EQ(windowsAsked, linuxAsked);
    EXPECT_EQ(linuxContinued.status, 0) << linuxContinued.err;
    EXPECT_EQ(windowsContinued.err, linuxContinued.err);
    EXPECT_EQ(withoutJobStart(normalized(windowsContinued.out, windowsContinued)),
              withoutJobStart(normalized(linuxContinued.out, linuxContinued)));

    // What one run with nothing failing leaves.
    const CliRun reference = runIn(referenceFolder, cliCommand(onLinux, "--retries 0"));
    ASSERT_EQ(reference.status, 0) << reference.err;
    site.asked();
    EXPECT_GE(reference.files.size(), 8u) << ::testing::PrintToString(reference.files);
    EXPECT_EQ(comparable(windowsContinued.files), comparable(reference.files));
    EXPECT_EQ(comparable(linuxContinued.files), comparable(reference.files));

    // The record lansong-cli.exe wrote reads back here, and tells what lansong-cli's tells.
    const auto recordIn = [](const TempFolder& folder, const CliRun& run) {
        return parseJobRecord(bytesOfText(
            readNativeFile(folder.native(run.jobFolder + "/" + utf8OfText(jobRecordFileName())))));
    };
    const JobRecordContent record = recordIn(windowsFolder, windowsFirst);
    const JobRecordContent linuxRecord = recordIn(linuxFolder, linuxFirst);
    EXPECT_EQ(record.failure, RecordFailure::none);
    EXPECT_FALSE(record.tornTail);
    ASSERT_EQ(record.jobs.size(), 1u);
    ASSERT_EQ(linuxRecord.jobs.size(), 1u);
    EXPECT_TRUE(record.jobs[0].allDone());
    EXPECT_TRUE(record.jobs[0].ranToEnd);
    ASSERT_EQ(record.jobs[0].lineCount(), linuxRecord.jobs[0].lineCount());
    for (int line = 1; line <= record.jobs[0].lineCount(); ++line) {
        const RecordedLine* windowsLine = record.jobs[0].line(line);
        const RecordedLine* linuxLine = linuxRecord.jobs[0].line(line);
        ASSERT_EQ(windowsLine == nullptr, linuxLine == nullptr) << line;
        if (windowsLine == nullptr) continue;
        EXPECT_EQ(windowsLine->done(), linuxLine->done()) << line;
        EXPECT_EQ(windowsLine->newFiles, linuxLine->newFiles) << line;
        EXPECT_EQ(windowsLine->packageRecords.size(), linuxLine->packageRecords.size()) << line;
        // The same files, each picture of the same size and digest (the offline description
        // holds the job folder's own address).
        ASSERT_EQ(windowsLine->files.size(), linuxLine->files.size()) << line;
        for (std::size_t i = 0; i < windowsLine->files.size(); ++i) {
            const RecordedFile& windowsFile = windowsLine->files[i];
            const RecordedFile& linuxFile = linuxLine->files[i];
            EXPECT_EQ(windowsFile.path, linuxFile.path) << line;
            if (windowsFile.path.rfind(".jpg") + 4 == windowsFile.path.size()) {
                EXPECT_EQ(windowsFile.mark, linuxFile.mark) << utf8OfText(windowsFile.path);
            }
        }
    }

    // A folder of the user's own, with no record in it: refused alike, and left as it was.
    std::vector<std::string> refusals;
    for (const std::string& program : {onLinux, onWindows}) {
        SCOPED_TRACE(program);
        TempFolder folder;
        std::filesystem::create_directory(folder.native("收藏"));
        writeNativeFile(folder.native("收藏/notes.txt"), "mine");
        const CliRun refused = runIn(folder, continueCommand(program, "收藏"));
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("任务文件夹 收藏 中没有任务记录"), std::string::npos)
            << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.files, (std::map<std::string, std::string>{{"notes.txt", "mine"}}));
        refusals.push_back(refused.err);
    }
    EXPECT_EQ(refusals[1], refusals[0]);
    EXPECT_TRUE(site.asked().empty());
}

// The kill-point table with lansong-cli.exe under wine, where a run often gets the process
// number of the run before it: each row ends as one run without a stop, nothing left over.
TEST(WindowsCliTest, AJobKilledAnywhereEndsAsOneUninterruptedRun) {
    const char* windowsCli = windowsVariable("LANSONG_WINDOWS_CLI");
    const char* wineRun = windowsVariable("LANSONG_WINE_RUN");
    if (windowsCli == nullptr || wineRun == nullptr) {
        GTEST_SKIP() << "LANSONG_WINDOWS_CLI and LANSONG_WINE_RUN name the Windows program";
    }
    // wine-run ends in exec: the process killed is the Windows program's own. Its prefix is
    // the one wine-run makes (build/wine, or LANSONG_WINE_DIR).
    const char* wineDir = windowsVariable("LANSONG_WINE_DIR");
    const std::string prefix =
        (wineDir != nullptr ? std::string(wineDir)
                            : std::filesystem::path(wineRun).parent_path().parent_path().string() +
                                  "/build/wine") +
        "/prefix";
    testing::expectEachKillPointToEndAsOneRun({wineRun, windowsCli}, false,
                                              "WINEPREFIX=" + quoted(prefix) + " wineserver -w");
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
