// The window's side of a job: the start button's refusals, the controls while a job runs and
// after it, the tag the status line goes on with, a folder that can't be made, option boxes
// changed while a job runs, and the package write at the window's close.
#include "model/window_job.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "model/desktop_settings.h"
#include "model/option_interlocks.h"
#include "model/settings.h"
#include "model/unfinished_job.h"
#include "sites/walls.h"
#include "support/clock_override.h"
#include "support/environment_override.h"
#include "support/fixture_server.h"
#include "support/model_snapshot.h"
#include "support/property_history.h"
#include "support/quick_http.h"
#include "support/recording_host.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::differences;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::PropertyHistory;
using testing::readNativeFile;
using testing::snapshotOf;
using testing::utf8Of;

class WindowJobTest : public ::testing::Test {
protected:
    WindowJobTest() {
        model.setText(Control::saveFolderBox, folder.text());
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }

    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
    void setLines(const std::vector<std::string>& lines) {
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) joined += "\r\n";
            joined += lines[i];
        }
        model.setText(Control::itemUrlBox, textOfUtf8(joined));
    }
    // The start button's click, then the wait for the job to end; false when none started.
    bool runJob() {
        const bool started = jobs.start();
        jobs.waitUntilEnded();
        return started;
    }
    std::string textOf(Control control) const { return utf8OfText(model.text(control)); }
    static std::string jobFolderName(int lineCount) {
        return "20143587共淘图" + std::to_string(lineCount) + "个地址";
    }
    std::string jobFolder(int lineCount) const { return folder.native(jobFolderName(lineCount)); }

    testing::FixtureServer server;
    testing::TempFolder folder;
    testing::RecordingHost host;
    MainWindowModel model;
    HttpClient http{testing::quickHttpOptions()};
    testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    WindowJobs jobs{model, host, http, clock, kDefaultParallel};
};

// --- refusals ---------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    bool noPictureKind;
    std::optional<std::string> input;  // nullopt: the placeholder stays
    const char* message;
};

class WindowJobRefusalTest : public WindowJobTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WindowJobRefusalTest, ShowsTheMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    if (c.noPictureKind) {
        for (Control kind :
             {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
            clickCheckBox(model, kind);
        }
    }
    if (c.input) model.setText(Control::itemUrlBox, textOfUtf8(*c.input));
    const testing::ModelSnapshot before = snapshotOf(model);

    EXPECT_FALSE(runJob());

    EXPECT_EQ(differences(before, snapshotOf(model)), "");
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(utf8OfText(messages[0].message), c.message);
    EXPECT_EQ(utf8OfText(messages[0].title), "信息：");
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(server.requests().size(), 0u);
}

constexpr char kNoKind[] = "您还未选择要下载的是主图或细节图或其他图片呢！？";
constexpr char kNoInput[] = "宝贝链接还未输入！";
constexpr char kTooMany[] = "一个任务最多1000000行、64MB：这些地址太多了，请分成几个任务下载。";

std::string millionAndOneLines() {
    std::string lines;
    for (int n = 0; n <= 1'000'000; ++n) lines += "a.jpg\r\n";
    return lines;
}

const RefusalCase kRefusals[] = {
    {"no picture kind", true, "http://127.0.0.1:1/p/1.jpg", kNoKind},
    {"no picture kind is told first", true, std::nullopt, kNoKind},
    {"the placeholder", false, std::nullopt, kNoInput},
    {"an empty box", false, "", kNoInput},
    {"line breaks only", false, "\r\n\r\n", kNoInput},
    {"an address without a full stop", false, "http://localhost/item", kNoInput},
    {"a full-width full stop is not one", false, "http://localhost/item。htm", kNoInput},
    {"more lines than a job takes", false, millionAndOneLines(), kTooMany},
};

INSTANTIATE_TEST_SUITE_P(Refusals, WindowJobRefusalTest, ::testing::ValuesIn(kRefusals));

// The browser chosen for its login has a cookie database that can't be read: the message box
// says so and what to do, and the job does not start.
TEST_F(WindowJobTest, ABrowserLoginThatCannotBeReadKeepsTheJobFromStarting) {
    const testing::TempFolder config;
    const testing::EnvironmentOverride configHome("XDG_CONFIG_HOME", config.path().c_str());
    const testing::TempFolder profile;
    testing::writeNativeFile(profile.native("cookies.sqlite"), std::string(4096, 'x'));
    std::filesystem::create_directories(config.native("lansong"));
    testing::writeNativeFile(config.native("lansong/browser-login.txt"),
                             "firefox:" + profile.path());
    WindowJobs withLogin{model, host, [] { return testing::quickHttpOptions(); }, clock,
                         kDefaultParallel};
    setLines({picture("1.jpg")});
    const testing::ModelSnapshot before = snapshotOf(model);

    EXPECT_FALSE(withLogin.start());

    EXPECT_EQ(differences(before, snapshotOf(model)), "");
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string message = utf8OfText(messages[0].message);
    EXPECT_EQ(message.rfind("无法读取firefox的Cookie数据库（" + profile.path() +
                                "/cookies.sqlite）：请关闭浏览器后重试",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find("任务没有开始"), std::string::npos) << message;
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{});
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WindowJobTest, AnyOnePictureKindIsEnough) {
    for (Control kept :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
        for (Control kind :
             {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
            model.setChecked(kind, kind == kept);
        }
        setLines({picture("1.jpg")});
        EXPECT_TRUE(runJob()) << controlName(kept);
    }
    EXPECT_EQ(host.messages().size(), 0u);
}

TEST_F(WindowJobTest, ATrailingLineBreakAddsNoLine) {
    setLines({picture("1.jpg"), ""});

    ASSERT_TRUE(runJob());

    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{"20143587共淘图1个地址"});
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
    EXPECT_EQ(textOf(Control::statusLabel), "（1/1）全部下载完毕！");
}

// --- the controls during and after a job --------------------------------------------------

TEST_F(WindowJobTest, StatusTextsCarryTheTagOfTheLastLineTaken) {
    PropertyHistory status(model, Control::statusLabel, Property::text);
    setLines({picture("1.jpg"), picture("2.jpg"), picture("3.jpg")});
    ASSERT_TRUE(runJob());

    const std::string first = jobFolderName(3);
    EXPECT_EQ(utf8Of(status.texts()), (std::vector<std::string>{
                                          "（）正在创建文件夹名为：" + first,
                                          "（）文件夹：《" + first + "》已创建成功！",
                                          "（1/3）正在下载，请稍等……",
                                          "（2/3）正在下载，请稍等……",
                                          "（3/3）正在下载，请稍等……",
                                          "（3/3）全部下载完毕！",
                                      }));

    PropertyHistory secondStatus(model, Control::statusLabel, Property::text);
    setLines({picture("4.jpg"), ""});
    ASSERT_TRUE(runJob());

    const std::string second = jobFolderName(1);
    EXPECT_EQ(utf8Of(secondStatus.texts()), (std::vector<std::string>{
                                                "（3/3）正在创建文件夹名为：" + second,
                                                "（3/3）文件夹：《" + second + "》已创建成功！",
                                                "（1/1）正在下载，请稍等……",
                                                "（1/1）全部下载完毕！",
                                            }));
}

TEST_F(WindowJobTest, AfterTheLastLineTheWindowIsIdleAgain) {
    setLines({picture("1.jpg"), picture("2.jpg"), server.url("/gone.jpg")});
    const testing::ModelSnapshot before = snapshotOf(model);
    PropertyHistory boxEnabled(model, Control::itemUrlBox, Property::enabled);
    PropertyHistory buttonEnabled(model, Control::startButton, Property::enabled);
    PropertyHistory counter(model, Control::counterLabel, Property::text);

    ASSERT_TRUE(runJob());

    EXPECT_EQ(boxEnabled.switches(), (std::vector<bool>{false, true}));
    EXPECT_EQ(buttonEnabled.switches(), (std::vector<bool>{false, true}));
    EXPECT_EQ(utf8Of(counter.texts()),
              (std::vector<std::string>{"新下载：1个文件", "新下载：1个文件", "新下载：1个文件",
                                        "新下载：0个文件", settings::contactLine}));
    // Only the status and the log differ from the window before the start; counterLabel is
    // back to its idle text, the caption to "立即下载", the bar to 0.
    testing::ModelSnapshot expected = before;
    expected.controls[static_cast<std::size_t>(Control::statusLabel)].text =
        textOfUtf8("（3/3）全部下载完毕！有1个图片下载失败。");
    expected.controls[static_cast<std::size_t>(Control::downloadLogBox)].text =
        textOfUtf8(picture("1.jpg") + "\r\n" + picture("2.jpg") + "\r\n" + server.url("/gone.jpg") +
                   "\r\n【失败】" + server.url("/gone.jpg") + "：HTTP 404\r\n");
    EXPECT_EQ(differences(expected, snapshotOf(model)), "");
    EXPECT_EQ(jobs.lastJobFolder(), folder.text() + "\\" + textOfUtf8(jobFolderName(3)));
}

// A box changed while a line runs applies from the next line: the line in hand keeps what it
// started with.
TEST_F(WindowJobTest, OptionsChangedDuringAJobApplyFromTheNextLine) {
    const std::string base = server.url("");
    for (const char* id : {"1", "2"}) {
        server.serve(std::string("/m") + id + ".jpg", "main picture", "image/jpeg");
    }
    server.handle("/item1.htm", [&](const httplib::Request&, httplib::Response& r) {
        clickCheckBox(model, Control::mainImagesOption);  // the user unticks it now
        r.set_content("<title>a</title><img src=\"" + base + "/m1.jpg\">", "text/html");
    });
    server.serve("/item2.htm", "<title>b</title><img src=\"" + base + "/m2.jpg\">", "text/html");
    model.setChecked(Control::otherImagesOption, false);
    model.setChecked(Control::packageExportOption, false);
    setLines({base + "/item1.htm?id=1", base + "/item2.htm?id=2"});

    ASSERT_TRUE(runJob());

    EXPECT_EQ(server.requestCount("/m1.jpg"), 1);
    EXPECT_EQ(server.requestCount("/m2.jpg"), 0);
    EXPECT_TRUE(nativeExists(jobFolder(2) + "/1_岚松集萃_a/主图及属性图/1.jpg"));
    EXPECT_FALSE(nativeExists(jobFolder(2) + "/2_岚松集萃_b/主图及属性图"));
}

// --- a job that can't run ----------------------------------------------------------------

TEST_F(WindowJobTest, AJobFolderThatCannotBeMadeIsNamedAndTheJobDoesNotStart) {
    testing::writeNativeFile(folder.native("a file"), "x");
    for (const char* saveFolder : {"missing", "a file"}) {
        host.clear();
        const Text save = folder.text() + "/" + saveFolder;
        model.setText(Control::saveFolderBox, save);
        setLines({picture("1.jpg")});

        EXPECT_FALSE(runJob()) << saveFolder;

        const auto messages = host.messages();
        ASSERT_EQ(messages.size(), 1u) << saveFolder;
        const std::string message = utf8OfText(messages[0].message);
        // The path as the system writes it: "/" between the folders.
        EXPECT_EQ(message.rfind("无法创建文件夹：" + utf8OfText(save) + "/" + jobFolderName(1) +
                                    "\r\n请检查保存位置是否存在、是否可以写入。",
                                0),
                  0u)
            << message;
        EXPECT_EQ(utf8OfText(messages[0].title), "信息：");
        EXPECT_EQ(textOf(Control::statusLabel),
                  "（）文件夹：《" + jobFolderName(1) + "》创建失败！");
        EXPECT_TRUE(model.enabled(Control::itemUrlBox));
        EXPECT_TRUE(model.enabled(Control::startButton));
        EXPECT_EQ(textOf(Control::startButton), "立即下载");
        EXPECT_FALSE(jobs.running());
    }
    EXPECT_FALSE(nativeExists(folder.native("missing")));
    EXPECT_EQ(server.requests().size(), 0u);
}

// --- the window's close --------------------------------------------------------------------

// What the combined package still holds is written at the close; a write that fails is told as
// a failed write is in the log, and one that succeeds tells nothing.
TEST_F(WindowJobTest, ThePackageWriteAtTheCloseTellsWhyItFailed) {
    EXPECT_EQ(jobs.flushPackage(), Text());  // no job yet
    server.serve("/item.htm", "<title>a</title><img src=\"" + picture("1.jpg") + "\">",
                 "text/html");
    // A folder where the package file goes: every write of it fails.
    const std::string package = jobFolder(1) + "/岚松集萃CSV复合数据包.csv";
    ASSERT_TRUE(testing::makeNativeFolder(jobFolder(1)));
    ASSERT_TRUE(testing::makeNativeFolder(package));
    setLines({server.url("/item.htm?id=1")});
    ASSERT_TRUE(runJob());

    const std::string told = utf8OfText(jobs.flushPackage());

    EXPECT_EQ(told.rfind("【失败】" + package + "：", 0), 0u) << told;
    EXPECT_NE(textOf(Control::downloadLogBox).find(told), std::string::npos)
        << "the same words as the log's";
    ASSERT_TRUE(std::filesystem::remove(package));
    EXPECT_EQ(jobs.flushPackage(), Text());
    EXPECT_TRUE(nativeExists(package));
}

// --- continuing a job -------------------------------------------------------------------

TEST_F(WindowJobTest, AJobFolderContinuesItsJobWithItsOwnOptionsShownInTheBoxes) {
    server.serve("/p/late.jpg", "", "image/jpeg");  // an empty body fails
    clickCheckBox(model, Control::otherImagesOption);
    setLines({picture("1.jpg"), picture("late.jpg"), picture("2.jpg")});
    ASSERT_TRUE(runJob());
    server.clearRequests();
    server.serve("/p/late.jpg", "picture late", "image/jpeg");
    // Boxes changed since: the job keeps its own options.
    clickCheckBox(model, Control::otherImagesOption);
    clickCheckBox(model, Control::mainImagesOption);

    ASSERT_TRUE(jobs.continueJob(textOfNativePath(jobFolder(3))));
    EXPECT_TRUE(model.checked(Control::mainImagesOption));
    EXPECT_FALSE(model.checked(Control::otherImagesOption));
    jobs.waitUntilEnded();

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/p/late.jpg");
    EXPECT_EQ(readNativeFile(jobFolder(3) + "/late.jpg"), "picture late");
    EXPECT_EQ(textOf(Control::statusLabel), "（3/3）全部下载完毕！");
    EXPECT_TRUE(model.enabled(Control::startButton));

    // Done now: it says so and fetches nothing; a folder without a record is refused.
    server.clearRequests();
    EXPECT_FALSE(jobs.continueJob(textOfNativePath(jobFolder(3))));
    EXPECT_FALSE(jobs.continueJob(folder.text()));
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(utf8OfText(host.messages()[0].message), "这个任务的3个地址都已完成，无需继续。");
    EXPECT_NE(utf8OfText(host.messages()[1].message).find("没有可以继续的任务记录"),
              std::string::npos);
    EXPECT_TRUE(server.requests().empty());
}

// --- the job the program ended in -------------------------------------------------------

// The program killed in the middle of a job: its next start offers the job; 否 leaves it, and
// 是 runs what was left, asking only for that.
// The first run of the test below, in a process of its own: this test binary started again
// with the job's save folder and lines in the environment. (A fork of a process whose threads
// may hold the allocator's lock can hang in the child.)
constexpr char kFirstRunJob[] = "LANSONG_TEST_FIRST_RUN_JOB";

TEST(WindowJobFirstRun, RunsUntilTheServerEndsIt) {
    const char* job = std::getenv(kFirstRunJob);
    if (job == nullptr) GTEST_SKIP() << "the first run of AJobStoppedMidWay..., started by it";
    // The save folder, then the box's text.
    const std::string setup = job;
    const std::size_t cut = setup.find('\n');
    MainWindowModel model;
    model.setText(Control::saveFolderBox, textOfNativePath(setup.substr(0, cut)));
    model.setText(Control::itemUrlBox, textOfUtf8(setup.substr(cut + 1)));
    testing::RecordingHost host;
    HttpClient http{testing::quickHttpOptions()};
    const testing::TestClock clock{DateTime{2014, 3, 5, 8, 7, 30}};
    WindowJobs first{model, host, http, clock, 1};  // one line at a time
    rememberRunningJobs(first);
    ASSERT_TRUE(first.start());
    first.waitUntilEnded();
}

// Starts this binary again to run only WindowJobFirstRun with `job` in its environment.
pid_t startFirstRun(const std::string& job) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    environment.push_back(std::string(kFirstRunJob) + "=" + job);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=WindowJobFirstRun.*";
    std::vector<char*> argv{program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

TEST_F(WindowJobTest, AJobStoppedMidWayIsOfferedAtTheNextStartAndFinishes) {
    const testing::TempFolder config;
    const testing::EnvironmentOverride configHome("XDG_CONFIG_HOME", config.path().c_str());
    std::atomic<pid_t> child{0};
    server.handle("/p/3.jpg", [&child](const httplib::Request&, httplib::Response& response) {
        if (const pid_t running = child.exchange(0); running > 0) ::kill(running, SIGKILL);
        response.set_content("picture 3.jpg", "image/jpeg");
    });
    setLines({picture("1.jpg"), picture("2.jpg"), picture("3.jpg"), picture("4.jpg")});

    // The first run: its window remembers the job while it runs, one line at a time.
    const pid_t pid = startFirstRun(folder.path() + "\n" + textOf(Control::itemUrlBox));
    ASSERT_GT(pid, 0);
    child = pid;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first run ended";
    server.clearRequests();

    // The next start, declining: the status line tells that the job can be continued.
    MainWindowModel next;
    WindowJobs nextJobs{next, host, http, clock, kDefaultParallel};
    rememberRunningJobs(nextJobs);
    std::vector<std::string> questions;
    EXPECT_FALSE(offerUnfinishedJob(next, nextJobs, [&questions](const Text& question) {
        questions.push_back(utf8OfText(question));
        return false;
    }));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].rfind("上次的任务还没有完成，要继续吗？", 0), 0u) << questions[0];
    EXPECT_NE(questions[0].find(jobFolderName(4)), std::string::npos) << questions[0];
    EXPECT_EQ(utf8OfText(next.text(Control::statusLabel)),
              "上次的任务没有完成，可用右键菜单“继续未完成的任务…”继续。");
    EXPECT_FALSE(nextJobs.running());
    EXPECT_TRUE(server.requests().empty());
    // Asked once: the next start asks nothing.
    EXPECT_FALSE(offerUnfinishedJob(next, nextJobs, [&questions](const Text&) {
        questions.push_back("again");
        return true;
    }));
    EXPECT_EQ(questions.size(), 1u);

    // Killed again before anyone continued it; now the answer is 是.
    ASSERT_TRUE(updateDesktopSettings([this](DesktopSettings& settings) {
        settings.unfinishedJob = textOfNativePath(jobFolder(4));
    }));
    ASSERT_TRUE(offerUnfinishedJob(next, nextJobs, [](const Text&) { return true; }));
    nextJobs.waitUntilEnded();
    std::vector<std::string> asked;
    for (const auto& request : server.requests()) asked.push_back(request.path);
    std::sort(asked.begin(), asked.end());  // fetched at once, in any order
    EXPECT_EQ(asked, (std::vector<std::string>{"/p/3.jpg", "/p/4.jpg"}));
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
        EXPECT_EQ(readNativeFile(jobFolder(4) + "/" + name), std::string("picture ") + name);
    }
    EXPECT_EQ(utf8OfText(next.text(Control::statusLabel)), "（4/4）全部下载完毕！");
    // Finished: nothing is left to offer.
    EXPECT_EQ(loadDesktopSettings().unfinishedJob, Text());
}

// A host that answers the wall's box as it is told, in turn, and an opener that opens nothing.
class AnsweringHost final : public testing::RecordingHost {
public:
    WallAnswer askAtWall(const Text& message, const Text&) override {
        asked.push_back(utf8OfText(message));
        if (answers.empty()) return WallAnswer::stop;
        const WallAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<WallAnswer> answers;
    std::vector<std::string> asked;
};

class RecordingOpener final : public Opener {
public:
    void openAddress(const Text& address) override { opened.push_back(utf8OfText(address)); }
    void shellOpen(const Text&) override {}
    std::vector<std::string> opened;
};

class WindowWallTest : public WindowJobTest {
protected:
    WindowWallTest() {
        HttpClientOptions options = testing::quickHttpOptions();
        options.walls = siteWallRules();
        wallHttp = std::make_unique<HttpClient>(options);
        wallJobs =
            std::make_unique<WindowJobs>(model, answering, *wallHttp, clock, kDefaultParallel);
        rememberRunningJobs(*wallJobs);
        wallJobs->onWall([this] { ++told; });
        server.redirect("/item.htm", "https://login.taobao.com/member/login.jhtml");
        setLines({server.url("/item.htm?id=7"), picture("1.jpg")});
    }
    void passTheWall() {
        server.serve("/item.htm",
                     textOfUtf8("<html><head><title>连衣裙</title></head><body><img src=\"" +
                                picture("2.jpg") + "\"></body></html>"));
    }

    const testing::TempFolder config;
    const testing::EnvironmentOverride configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    AnsweringHost answering;
    RecordingOpener opener;
    std::unique_ptr<HttpClient> wallHttp;
    std::unique_ptr<WindowJobs> wallJobs;
    std::atomic<int> told{0};
};

TEST_F(WindowWallTest, AWallAsksOnceOpensTheAddressAndContinuesTheJob) {
    ASSERT_TRUE(wallJobs->start());
    wallJobs->waitUntilEnded();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(listNativeFolder(jobFolder(2)), std::vector<std::string>{});
    EXPECT_NE(textOf(Control::statusLabel).find("需要登录，任务已暂停"), std::string::npos)
        << textOf(Control::statusLabel);

    // 在浏览器中打开 brings the box back; 继续, once the wall is passed, finishes the job.
    passTheWall();
    answering.answers = {WallAnswer::openInBrowser, WallAnswer::goOn};
    EXPECT_EQ(wallJobs->answerWall(opener), WallAnswer::goOn);
    wallJobs->waitUntilEnded();
    EXPECT_EQ(opener.opened,
              std::vector<std::string>{"https://login.taobao.com/member/login.jhtml"});
    ASSERT_EQ(answering.asked.size(), 2u);
    EXPECT_NE(answering.asked[0].find("第1个地址需要登录"), std::string::npos)
        << answering.asked[0];
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/1.jpg"), "picture 1.jpg");
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/7_岚松集萃_连衣裙/主图及属性图/1.jpg"),
              "picture 2.jpg");
    EXPECT_EQ(told, 1);
    EXPECT_EQ(loadDesktopSettings().unfinishedJob, Text());
}

TEST_F(WindowWallTest, StopLeavesTheJobToBeOfferedAtTheNextStart) {
    ASSERT_TRUE(wallJobs->start());
    wallJobs->waitUntilEnded();
    answering.answers = {WallAnswer::stop};
    EXPECT_EQ(wallJobs->answerWall(opener), WallAnswer::stop);
    EXPECT_FALSE(wallJobs->running());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(nativePath(loadDesktopSettings().unfinishedJob), jobFolder(2));

    passTheWall();
    MainWindowModel next;
    WindowJobs nextJobs{next, host, http, clock, kDefaultParallel};
    ASSERT_TRUE(offerUnfinishedJob(next, nextJobs, [](const Text&) { return true; }));
    nextJobs.waitUntilEnded();
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/7_岚松集萃_连衣裙/主图及属性图/1.jpg"),
              "picture 2.jpg");
}

// The settings of the menu reach the jobs the window starts: the video left out, a wall run
// past, the agent of the user's own sent; an agent edited by hand into one that can't be sent is
// the program's own.
class WindowJobSettingsTest : public WindowJobTest {
protected:
    WindowJobSettingsTest() {
        const std::string site = server.url("").substr(std::string("http://").size());
        server.serve("/item.htm",
                     "<html><head><meta charset=\"utf-8\"><title>裙</title></head><body><script>"
                     "window.__ICE_APP_CONTEXT__={\"loaderData\":{\"home\":{\"data\":{\"res\":{"
                     "\"item\":{\"itemId\":\"9\",\"title\":\"裙\",\"images\":[\"//" +
                         site +
                         "/p/1.jpg\"]},\"componentsVO\":{\"headImageVO\":{\"videos\":[{"
                         "\"url\":\"//" +
                         site + "/v.mp4\"}]}}}}}}};</script></body></html>",
                     "text/html; charset=utf-8");
        server.serve("/v.mp4", "VIDEO", "video/mp4");
    }
    void change(const std::function<void(DesktopSettings&)>& how) {
        ASSERT_TRUE(updateDesktopSettings(how));
    }
    bool runSetJob() {
        const bool started = setJobs.start();
        setJobs.waitUntilEnded();
        return started;
    }

    const testing::TempFolder config;
    const testing::EnvironmentOverride configHome{"XDG_CONFIG_HOME", config.path().c_str()};
    WindowJobs setJobs{model, host, [] { return testing::quickHttpOptions(); }, clock,
                       kDefaultParallel};
};

TEST_F(WindowJobSettingsTest, TheVideoComesUnlessTheSettingLeavesItOut) {
    setLines({server.url("/item.htm?id=9")});
    ASSERT_TRUE(runSetJob());
    const std::string item = jobFolder(1) + "/9_岚松集萃_裙/";
    EXPECT_EQ(readNativeFile(item + "主图视频.mp4"), "VIDEO");
    EXPECT_EQ(readNativeFile(item + "主图及属性图/1.jpg"), "picture 1.jpg");

    change([](DesktopSettings& settings) { settings.video = false; });
    std::filesystem::remove_all(jobFolder(1));
    ASSERT_TRUE(runSetJob());
    EXPECT_EQ(server.requestCount("/v.mp4"), 1);
    EXPECT_FALSE(nativeExists(item + "主图视频.mp4"));
    EXPECT_EQ(readNativeFile(item + "主图及属性图/1.jpg"), "picture 1.jpg");

    // The lines the browser hands over start with the same settings.
    std::filesystem::remove_all(jobFolder(1));
    ASSERT_TRUE(setJobs.startLines({textOfUtf8(server.url("/item.htm?id=9"))}));
    setJobs.waitUntilEnded();
    EXPECT_EQ(server.requestCount("/v.mp4"), 1);
    EXPECT_FALSE(nativeExists(item + "主图视频.mp4"));
    EXPECT_EQ(readNativeFile(item + "主图及属性图/1.jpg"), "picture 1.jpg");
}

TEST_F(WindowJobSettingsTest, KeepGoingRunsPastAWallAsAFailedLine) {
    HttpClientOptions options = testing::quickHttpOptions();
    options.walls = siteWallRules();
    WindowJobs wallJobs{model, host, [options] { return options; }, clock, kDefaultParallel};
    std::atomic<int> told{0};
    wallJobs.onWall([&told] { ++told; });
    server.redirect("/login.htm", "https://login.taobao.com/member/login.jhtml");
    setLines({server.url("/login.htm?id=7"), picture("1.jpg")});
    change([](DesktopSettings& settings) { settings.keepGoing = true; });
    ASSERT_TRUE(wallJobs.start());
    wallJobs.waitUntilEnded();
    EXPECT_EQ(told, 0);
    EXPECT_EQ(readNativeFile(jobFolder(2) + "/1.jpg"), "picture 1.jpg");
    const JobFailures failures = model.failures();
    ASSERT_EQ(failures.items.size(), 1u);
    EXPECT_EQ(failures.items[0].line, 1);
    EXPECT_EQ(utf8OfText(failures.items[0].reason).rfind("需要登录", 0), 0u)
        << utf8OfText(failures.items[0].reason);
    EXPECT_EQ(loadDesktopSettings().unfinishedJob, Text());
}

TEST_F(WindowJobSettingsTest, TheAgentIsTheUsersOwnOrTheProgramsOne) {
    setLines({picture("1.jpg")});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"},
        {"ShopBrowser/3.0 (X11)", "ShopBrowser/3.0 (X11)"},
        {std::string(1025, 'a'), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"},
    };
    for (const auto& [saved, sent] : cases) {
        change([saved = saved](DesktopSettings& settings) { settings.userAgent = saved; });
        std::filesystem::remove_all(jobFolder(1));
        const std::size_t before = server.requests().size();
        ASSERT_TRUE(runSetJob());
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(server.requests().back().header("User-Agent"), sent) << saved;
    }

    // The login browser's agent with no browser chosen: the program's, and the log says why.
    change([](DesktopSettings& settings) { settings.userAgent = "browser"; });
    std::filesystem::remove_all(jobFolder(1));
    ASSERT_TRUE(runSetJob());
    EXPECT_EQ(server.requests().back().header("User-Agent"),
              "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_NE(textOf(Control::downloadLogBox).find("还未选择登录所用的浏览器"), std::string::npos)
        << textOf(Control::downloadLogBox);
}

}  // namespace
}  // namespace lansong
