// The desktop program as a user starts it, without a display: it says so in one line and ends
// with status 2, while --help and --version answer as usual.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Started {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Runs the built program with `arguments`, in this environment less every display variable.
Started runWithoutDisplay(const std::vector<std::string>& arguments) {
    std::vector<std::string> keep;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const bool display = variable.rfind("DISPLAY=", 0) == 0 ||
                             variable.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                             variable.rfind("QT_QPA_PLATFORM=", 0) == 0;
        if (!display) keep.push_back(variable);
    }
    std::vector<char*> environment;
    for (std::string& variable : keep) environment.push_back(variable.data());
    environment.push_back(nullptr);

    std::string program = LANSONG_GUI_BINARY;
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    Started run;
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    // The outputs are a line or two: reading one pipe to its end before the other can't block.
    run.out = readAll(out[0]);
    run.err = readAll(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(DesktopStartTest, WithoutADisplayItSaysSoInOneLineAndEndsWithTwo) {
    const Started run = runWithoutDisplay({});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("lansong: no display", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    for (const char* hint : {"DISPLAY=", "lansong-cli"}) {
        EXPECT_NE(run.err.find(hint), std::string::npos) << hint << " in " << run.err;
    }
}

TEST(DesktopStartTest, APlatformNamedOnTheCommandLineNeedsNoDisplay) {
    char folder[] = "/tmp/lansong-start-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string picture = std::string(folder) + "/window.png";

    const Started run = runWithoutDisplay({"-platform", "offscreen", "--screenshot", picture});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(::access(picture.c_str(), F_OK), 0);
    ::unlink(picture.c_str());
    ::rmdir(folder);
}

TEST(DesktopStartTest, HelpAndVersionNeedNoDisplay) {
    const Started help = runWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: lansong ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("lansong-cli"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Started version = runWithoutDisplay({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lansong 7.1\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
