// The desktop program as a user starts it, without a display: it says so in one line and ends
// with status 2, while --help, --version and --print-settings answer as usual; with a platform
// named it draws itself, at a scale factor too, and refuses what it does not know in Chinese.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Runs the built program as a child process and judges it from outside, by its exit status, its
// two outputs and the files it leaves. Each test goes through runWithoutDisplay(), which assembles
// the environment and the arguments, spawns the program, drains both pipes, waits for the end and
// hands back a Started. Scratch supplies a folder whose paths go in as HOME and the XDG variables,
// which keeps the developer's own settings out of the result. pngSize() reads back the size of a
// drawn picture. POSIX leaves it to the program to declare environ, the environment that is copied
// and filtered here.
extern char** environ;

namespace {

struct Started {
    // Stays -1 when a pipe or the spawn fails, a value that neither an exit status nor a signal
    // can give.
    int status = -1;
    std::string out;
    std::string err;
};

// Takes over `fd` and closes it. The loop ends once every write end of the pipe is closed, so the
// caller must close its own write end first.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Runs the built program with `arguments`, in this environment less every display variable,
// with `extra` ("NAME=value") in place of the variables of those names.
Started runWithoutDisplay(const std::vector<std::string>& arguments,
                          const std::vector<std::string>& extra = {}) {
    std::vector<std::string> keep = extra;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // QT_QPA_PLATFORM goes too, since it could name a platform where a test means to give
        // none.
        bool replaced = variable.rfind("DISPLAY=", 0) == 0 ||
                        variable.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
                        variable.rfind("QT_QPA_PLATFORM=", 0) == 0;
        for (const std::string& given : extra) {
            // The name is compared with its equals sign: "HOME=/tmp/x" gives "HOME=", which leaves
            // a variable such as HOMEPAGE alone.
            replaced = replaced || variable.rfind(given.substr(0, given.find('=') + 1), 0) == 0;
        }
        if (!replaced) keep.push_back(variable);
    }
    // These pointers lead into the strings of `keep`, so they are taken only once it has stopped
    // growing; another push_back could move the strings. The same goes for `words` and `argv`, and
    // both arrays must end in a null pointer.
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
    // Close-on-exec keeps the original pipe ends out of the program. The copies that dup2 makes on
    // stdout and stderr don't carry the flag and stay open.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    // The parent's write ends have to be closed before the reading below, or readAll() would wait
    // for an end of file that never comes.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // posix_spawn returns an error number, and without a child there is nothing to read or wait
    // for.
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
    // A program killed by a signal reports 128 plus its number, as a shell does: signal 9 gives
    // 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

TEST(DesktopStartTest, WithoutADisplayItSaysSoInOneLineAndEndsWithTwo) {
    const Started run = runWithoutDisplay({});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("lansong: no display", 0), 0u) << run.err;
    // The first line break must be the last character. With empty text both sides would be npos
    // and agree, so it is the check before this one that catches silence.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    for (const char* hint : {"DISPLAY=", "lansong-cli"}) {
        EXPECT_NE(run.err.find(hint), std::string::npos) << hint << " in " << run.err;
    }
}

TEST(DesktopStartTest, APlatformNamedOnTheCommandLineNeedsNoDisplay) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/lansong-start-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string picture = std::string(folder) + "/window.png";

    const Started run = runWithoutDisplay({"-platform", "offscreen", "--screenshot", picture});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(::access(picture.c_str(), F_OK), 0);
    ::unlink(picture.c_str());
    ::rmdir(folder);
}

// The width and height of a PNG file, from its header.
std::pair<unsigned, unsigned> pngSize(const std::string& path) {
    // Eight bytes of signature, four of length and four of chunk type come before the width at 16
    // and the height at 20, so 24 bytes are enough.
    unsigned char header[24] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {0, 0};
    const ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    // A missing or short file yields {0, 0}, which matches no expected size.
    if (got != static_cast<ssize_t>(sizeof header)) return {0, 0};
    const auto number = [&header](int at) {
        // Big-endian: the bytes 00 00 06 42 give 6 * 256 + 66 = 1602. Widening to unsigned first
        // keeps the shift by 24 out of the sign bit of an int.
        return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) |
               (unsigned{header[at + 2]} << 8) | unsigned{header[at + 3]};
    };
    return {number(16), number(20)};
}

// A folder of the test's own, removed with what is in it.
class Scratch {
public:
    Scratch() {
        char folder[] = "/tmp/lansong-start-XXXXXX";
        if (::mkdtemp(folder) != nullptr) path_ = folder;
    }
    ~Scratch() {
        // The path is empty when mkdtemp failed, and then there is nothing to remove.
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    // A copy would remove the same folder a second time, possibly while the other is still in use.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string path(const std::string& below = "") const {
        return below.empty() ? path_ : path_ + "/" + below;
    }

private:
    std::string path_;
};

// Drawn at 1.5 times, the window is the same layout in more pixels (the README's picture).
// On a screen that holds it at 150 %, and on the offscreen platform's own 800x600, where it is
// drawn at the largest scale that fits.
TEST(DesktopStartTest, AtAScaleFactorOfOneAndAHalfTheWindowIsDrawnInMorePixels) {
    const Scratch scratch;
    const std::string screens = scratch.path("screens.json");
    std::ofstream(screens) << R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 2560,
                                "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96}]})";
    const struct {
        std::string platform;
        std::pair<unsigned, unsigned> size;
    } cases[] = {{"offscreen:configfile=" + screens, {1602, 972}}, {"offscreen", {801, 486}}};
    for (const auto& c : cases) {
        const std::string picture = scratch.path("window.png");
        const Started run = runWithoutDisplay({"-platform", c.platform, "--screenshot", picture},
                                              {"QT_SCALE_FACTOR=1.5", "HOME=" + scratch.path(),
                                               "XDG_CONFIG_HOME=" + scratch.path("config")});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(pngSize(picture), c.size) << c.platform;
    }
}

TEST(DesktopStartTest, WhatItDoesNotKnowIsRefusedInChinese) {
    const Scratch scratch;
    // Qt says nothing of its own when the runtime folder is there.
    ASSERT_EQ(::mkdir(scratch.path("run").c_str(), 0700), 0);
    const std::vector<std::string> profile = {"HOME=" + scratch.path(),
                                              "XDG_CONFIG_HOME=" + scratch.path("config"),
                                              "XDG_RUNTIME_DIR=" + scratch.path("run")};
    const Started unknown = runWithoutDisplay({"-platform", "offscreen", "--frobnicate"}, profile);
    EXPECT_EQ(unknown.status, 2);
    // The whole error output is compared, so a single extra warning from a library would fail the
    // test.
    EXPECT_EQ(unknown.err, "lansong：未知的选项“--frobnicate”；lansong --help 列出可用的选项。\n");

    // The parent folders don't exist, so the write fails even for root, whom mere permissions
    // would not stop.
    const std::string unwritable = scratch.path("no/such/folder/window.png");
    const Started shot =
        runWithoutDisplay({"-platform", "offscreen", "--screenshot", unwritable}, profile);
    EXPECT_EQ(shot.status, 1);
    EXPECT_EQ(shot.err, "lansong：无法写入 " + unwritable + "\n");
}

TEST(DesktopStartTest, PrintSettingsSaysWhatTheWindowWouldStartWith) {
    const Scratch scratch;
    ASSERT_EQ(::mkdir(scratch.path("图片").c_str(), 0700), 0);
    // Each name given here also displaces the inherited variable, so the user's own pictures
    // folder can't show up in the output.
    const std::vector<std::string> profile = {
        "HOME=" + scratch.path(), "XDG_CONFIG_HOME=" + scratch.path("config"),
        "XDG_DATA_HOME=" + scratch.path("data"), "XDG_PICTURES_DIR="};
    const Started fresh = runWithoutDisplay({"--print-settings"}, profile);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.err, "");
    EXPECT_EQ(fresh.out,
              "save_folder=" + scratch.path("图片") + "\n" + "cookie_file=\n" + "parallel=16\n" +
                  "settings_file=" + scratch.path("config/lansong/settings.conf") + "\n" +
                  "help_page=" + scratch.path("data/lansong/lsjc7_help.html") + "\n");

    // A folder chosen before, and a cookie file.
    ASSERT_EQ(::mkdir(scratch.path("config").c_str(), 0700), 0);
    // mkdir fails on a folder that exists, so these asserts also show that the first run created
    // no config folder.
    ASSERT_EQ(::mkdir(scratch.path("config/lansong").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(scratch.path("shop").c_str(), 0700), 0);
    // The cookie file is left empty because only its path is expected in the output.
    for (const auto& [name, content] :
         {std::pair<std::string, std::string>("settings.conf",
                                              "save_folder=" + scratch.path("shop") + "\n"),
          std::pair<std::string, std::string>("cookies.txt", "")}) {
        const int fd = ::open(scratch.path("config/lansong/" + name).c_str(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.data(), content.size()),
                  static_cast<ssize_t>(content.size()));
        ::close(fd);
    }
    const Started chosen = runWithoutDisplay({"--print-settings"}, profile);
    // Cuts out the first two lines: the inner find ends the first, the outer one starts just after
    // it and ends the second, and the last + 1 keeps its line break.
    EXPECT_EQ(chosen.out.substr(0, chosen.out.find('\n', chosen.out.find('\n') + 1) + 1),
              "save_folder=" + scratch.path("shop") + "\n" +
                  "cookie_file=" + scratch.path("config/lansong/cookies.txt") + "\n");
}

TEST(DesktopStartTest, HelpAndVersionNeedNoDisplay) {
    const Started help = runWithoutDisplay({"--help"});
    EXPECT_EQ(help.status, 0);
    // Only the opening words and the mention of lansong-cli are fixed, so the rest of the help can
    // change freely.
    EXPECT_EQ(help.out.rfind("Usage: lansong ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("lansong-cli"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Started version = runWithoutDisplay({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared in full, so a new version number has to be entered here as well.
    EXPECT_EQ(version.out, "lansong 7.1\n");
    EXPECT_EQ(version.err, "");
}

}  // namespace
