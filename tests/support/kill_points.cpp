#include "support/kill_points.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "foundation/edge_encoding.h"
#include "support/old_shape_item.h"
#include "support/temp_folder.h"

namespace lansong::testing {

namespace {

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readNativeFile(entry.path().string() + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // After the name: the state, then the parent's number.
        const std::size_t at = stat.find(' ', close + 2);
        if (at != std::string::npos && std::atoi(stat.c_str() + at + 1) == parent) {
            children.push_back(static_cast<pid_t>(std::atoi(name.c_str())));
        }
    }
    return children;
}

}  // namespace

const std::vector<KillPoint>& killPoints() {
    static const std::vector<KillPoint> points = {
        {"during the first line's page", {"/a.htm"}, {}},
        {"during description pictures", {"/img/d2.jpg"}, {}},
        {"between two lines", {"/b.htm"}, {"/a.htm"}},
        {"in the direct lines", {"/p/y.jpg"}, {"/a.htm", "/b.htm"}},
        {"twice", {"/img/d2.jpg", "/p/x.jpg"}, {"/a.htm", "/b.htm"}},
    };
    return points;
}

KillPointSite::KillPointSite() {
    const auto page = [&](const std::string& path, const std::string& title,
                          const std::vector<std::string>& mains, const std::string& description,
                          const std::vector<std::string>& details) {
        const OldShapeItem item = oldShapeItem(server_.url(""), title, mains, description, details);
        serve(path, item.page, "text/html; charset=gbk");
        serve(description, item.description, "text/html; charset=gbk");
    };
    page("/a.htm", "一号", {"m1", "m2"}, "/desc/a.js", {"d1", "d2", "d3"});
    page("/b.htm", "二号", {"m3"}, "/desc/b.js", {"d4"});
    for (const char* name : {"m1", "m2", "m3", "d1", "d2", "d3", "d4"}) {
        serve(std::string("/img/") + name + ".jpg", std::string("PICTURE ") + name + '\0',
              "image/jpeg");
    }
    for (const char* name : {"x", "y", "z"}) {
        serve(std::string("/p/") + name + ".jpg", std::string("DIRECT ") + name, "image/jpeg");
    }
}

std::string KillPointSite::list() const {
    std::string list;
    for (const char* line : {"/a.htm?id=1", "/b.htm?id=2", "/p/x.jpg", "/p/y.jpg", "/p/z.jpg"}) {
        list += server_.url(line) + "\n";
    }
    return list;
}

void KillPointSite::serve(const std::string& path, const std::string& body,
                          const std::string& type) {
    server_.handle(path, [this, path, body, type](const httplib::Request&, httplib::Response& r) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (path == killAt_ && child_ > 0) {
                // Told before the kill: the run's wait returns as soon as the child is gone.
                killed_ = true;
                killAt_.clear();
                for (const pid_t victim : wrapped_ ? childrenOf(child_) : std::vector{child_}) {
                    ::kill(victim, SIGKILL);
                }
            }
        }
        r.set_content(body, type);
    });
}

ProgramRun KillPointSite::run(const std::vector<std::string>& command, const std::string& folder,
                              const std::string& killAt, bool wrapped) {
    const std::string out = folder + "/../out.txt";
    const std::string err = folder + "/../err.txt";
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        killAt_ = killAt;
        wrapped_ = wrapped;
        killed_ = false;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (outFd < 0 || errFd < 0 || nothing < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(nothing, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        child_ = pid;
    }
    int status = 0;
    const pid_t waited = ::waitpid(pid, &status, 0);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        child_ = 0;
        killAt_.clear();
    }
    ProgramRun run;
    run.status = waited == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        run.killed = killed_;
    }
    run.out = readNativeFile(out);
    run.err = readNativeFile(err);
    return run;
}

std::vector<std::string> KillPointSite::asked() {
    std::vector<std::string> paths;
    for (const RecordedRequest& request : server_.requests()) paths.push_back(request.path);
    server_.clearRequests();
    return paths;
}

std::map<std::string, std::string> KillPointSite::treeOf(const std::string& root) {
    static const std::regex kTime(
        "[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2}");
    static const std::regex kFolderAddress("file://(/Z:)?/[^\"]*?/lansong-test-[^/]+/[^/]+/");
    std::map<std::string, std::string> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            tree[relative] = "<link>";
        } else if (entry.is_directory()) {
            tree[relative] = "<dir>";
        } else {
            std::string content = readNativeFile(entry.path().string());
            content = std::regex_replace(content, kTime, "TIME");
            tree[relative] = std::regex_replace(content, kFolderAddress, "file:///SAVE/JOB/");
        }
    }
    return tree;
}

std::string KillPointSite::jobFolderIn(const std::string& folder) {
    std::string found;
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_directory()) continue;
        ++folders;
        found = entry.path().filename().string();
    }
    return folders == 1 ? found : std::string();
}

}  // namespace lansong::testing

namespace lansong::testing {

void expectEachKillPointToEndAsOneRun(const std::vector<std::string>& program, bool wrapped,
                                      const std::string& afterKill) {
    const auto with = [&program](std::vector<std::string> options) {
        options.insert(options.begin(), program.begin(), program.end());
        return options;
    };
    const std::vector<std::string> serial = {"--parallel", "1", "--retries", "0"};
    KillPointSite site;
    const TempFolder reference;
    writeNativeFile(reference.native("list.txt"), site.list());
    std::vector<std::string> first = with(serial);
    first.insert(first.end(), {"-i", "list.txt"});
    const ProgramRun whole = site.run(first, reference.path(), {}, wrapped);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const auto expected =
        KillPointSite::treeOf(reference.native(KillPointSite::jobFolderIn(reference.path())));
    ASSERT_GE(expected.size(), 15u) << ::testing::PrintToString(expected);

    for (const KillPoint& point : killPoints()) {
        SCOPED_TRACE(point.where);
        const TempFolder folder;
        writeNativeFile(folder.native("list.txt"), site.list());
        site.asked();
        std::set<std::string> picturesBefore;
        std::string job;
        for (const std::string& killAt : point.killedAt) {
            std::vector<std::string> command = first;
            if (!job.empty()) {
                command = with(serial);
                command.push_back("--continue=" + job);
            }
            const ProgramRun killed = site.run(command, folder.path(), killAt, wrapped);
            ASSERT_TRUE(killed.killed) << "never asked for " << killAt << ": " << killed.err;
            if (!afterKill.empty()) {
                ASSERT_EQ(std::system(afterKill.c_str()), 0) << afterKill;
            }
            std::vector<std::string> answered = site.asked();
            if (!answered.empty()) answered.pop_back();  // the one it was killed at
            for (const std::string& path : answered) {
                if (path.rfind("/img/", 0) == 0 || path.rfind("/p/", 0) == 0) {
                    picturesBefore.insert(path);
                }
            }
            job = KillPointSite::jobFolderIn(folder.path());
            ASSERT_FALSE(job.empty());
        }

        const ProgramRun ended = site.run(with({"--continue=" + job}), folder.path(), {}, wrapped);

        EXPECT_EQ(ended.status, 0) << ended.out << ended.err;
        EXPECT_EQ(KillPointSite::treeOf(folder.native(job)), expected);
        const std::vector<std::string> again = site.asked();
        for (const std::string& path : picturesBefore) {
            EXPECT_EQ(std::count(again.begin(), again.end(), path), 0) << path;
        }
        for (const std::string& page : point.finishedPages) {
            EXPECT_EQ(std::count(again.begin(), again.end(), page), 0) << page;
        }
    }
}

}  // namespace lansong::testing
