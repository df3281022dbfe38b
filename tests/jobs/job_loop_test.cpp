/*
 * Runs whole jobs through the window's model, with a local HTTP server for the pictures and a real
 * folder for the files. A test puts lines into the input box and starts the job; each tick of the
 * dispatch timer then takes a line, until a last tick ends the job. The results are read back from
 * the model's controls, the session's job and tally, the messages shown, the files on disk and the
 * requests the server saw. Refused and aborted jobs are checked the same way, mostly for what they
 * must leave untouched.
 */
#include "dispatch/job_loop.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "model/option_interlocks.h"
#include "model/settings.h"
#include "support/job_fixture.h"
#include "support/model_snapshot.h"

namespace lansong {
namespace {

using testing::ClockOverride;
using testing::differences;
using testing::JobRun;
using testing::JobTest;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::PropertyHistory;
using testing::readNativeFile;
using testing::runJob;
using testing::runTicks;
using testing::snapshotOf;

using testing::utf8Of;

// Serves four pictures whose bodies carry their own names, so that a saved file shows which
// address it came from. Names outside these four, such as missing.jpg, have no handler and make a
// download fail.
class JobLoopTest : public JobTest {
protected:
    JobLoopTest() {
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
            server.serve(std::string("/p/") + name, std::string("picture ") + name, "image/jpeg");
        }
    }
    std::string picture(const std::string& name) const { return server.url("/p/" + name); }
};

// --- refusals ---------------------------------------------------------------------------

struct RefusalCase {
    const char* what;
    bool noPictureKind;
    std::optional<std::string> input;  // nullopt: the placeholder stays
    const char* message;
};

// Each case runs on a fresh fixture, so the checks for one message, no folder and no request count
// that case alone.
class JobRefusalTest : public JobLoopTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(JobRefusalTest, ShowsTheMessageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    if (c.noPictureKind) {
        // The three boxes start out checked, so one click on each leaves no picture kind chosen.
        for (Control kind :
             {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
            clickCheckBox(model, kind);
        }
    }
    if (c.input) model.setText(Control::itemUrlBox, textOfUtf8(*c.input));
    // Taken after the case's own clicks and text, so that the comparison below shows only what the
    // refused start changed.
    const testing::ModelSnapshot before = snapshotOf(model);

    const JobRun run = runJob(session);

    EXPECT_FALSE(run.started);
    EXPECT_EQ(run.ticks, 0);
    EXPECT_EQ(differences(before, snapshotOf(model)), "");
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(utf8OfText(messages[0].message), c.message);
    EXPECT_EQ(utf8OfText(messages[0].title), "信息：");
    EXPECT_EQ(session.job.lineCount, 0);
    // Refusal has to come before the job folder is made: the save folder must still be empty.
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{});
    EXPECT_EQ(server.requests().size(), 0u);
}

constexpr char kNoKind[] = "您还未选择要下载的是主图或细节图或其他图片呢！？";
constexpr char kNoInput[] = "宝贝链接还未输入！";

// The first row's address has a full stop, so only the missing picture kind is at fault. The
// second row breaks both rules and pins their order. The last two rows show that text without an
// ASCII full stop counts as no input at all, even when it looks like an address.
const RefusalCase kRefusals[] = {
    {"no picture kind", true, "http://127.0.0.1:1/p/1.jpg", kNoKind},
    {"no picture kind is told first", true, std::nullopt, kNoKind},
    {"the placeholder", false, std::nullopt, kNoInput},
    {"an empty box", false, "", kNoInput},
    {"line breaks only", false, "\r\n\r\n", kNoInput},
    {"an address without a full stop", false, "http://localhost/item", kNoInput},
    {"a full-width full stop is not one", false, "http://localhost/item。htm", kNoInput},
};

INSTANTIATE_TEST_SUITE_P(Refusals, JobRefusalTest, ::testing::ValuesIn(kRefusals));

TEST_F(JobLoopTest, AnyOnePictureKindIsEnough) {
    for (Control kept :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
        for (Control kind :
             {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption}) {
            model.setChecked(kind, kind == kept);
        }
        setLines({picture("1.jpg")});
        const JobRun run = runJob(session);
        EXPECT_TRUE(run.finished) << controlName(kept) << ": " << run.stall;
    }
    EXPECT_EQ(host.messages().size(), 0u);
}

// --- lines and the job folder -----------------------------------------------------------

TEST_F(JobLoopTest, ATrailingLineBreakAddsNoLine) {
    // The empty last entry stands for a trailing line break. The job counts one line, and so does
    // the folder name.
    setLines({picture("1.jpg"), ""});

    const JobRun run = runJob(session);

    ASSERT_TRUE(run.finished) << run.stall;
    EXPECT_EQ(session.job.lineCount, 1);
    EXPECT_EQ(listNativeFolder(folder.path()), std::vector<std::string>{"20143587共淘图1个地址"});
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
    EXPECT_EQ(textOf(Control::statusLabel), "（1/1）全部下载完毕！");
    EXPECT_EQ(run.ticks, 2);  // the line, then the end
}

TEST_F(JobLoopTest, AnEmptyFirstLineIsTaggedAndPassedOverWithoutAWorker) {
    setLines({"", picture("2.jpg")});
    // Starting and ticking are separate here, so that the state after exactly one tick can be
    // seen.
    startJob(session);
    ASSERT_TRUE(session.jobActive);
    ASSERT_EQ(model.number(Control::dispatchTimer), 1);
    const Text statusBefore = model.text(Control::statusLabel);

    dispatchTick(session);

    // The tag and the cursor move on as for a real line: "1/2" is the line just passed, and 2 is
    // the line to take next. The timer stays on because no worker is there to turn it on again,
    // and the status text keeps its old tag until a line with content is reached.
    EXPECT_EQ(session.job.progressTag, "1/2");
    EXPECT_EQ(session.job.currentLine, "");
    EXPECT_EQ(session.job.cursor, 2);
    EXPECT_EQ(model.number(Control::dispatchTimer), 1);
    EXPECT_EQ(session.threads.running(), 0);
    EXPECT_EQ(model.text(Control::statusLabel), statusBefore);

    const JobRun rest = runTicks(session);
    ASSERT_TRUE(rest.finished) << rest.stall;
    EXPECT_EQ(server.requestCount("/p/2.jpg"), 1);
    EXPECT_EQ(textOf(Control::statusLabel), "（2/2）全部下载完毕！");
}

// Five entries give four lines, since only the trailing one is dropped. The two empty lines in the
// middle still count, which is why both the folder name and the last tag say 4.
TEST_F(JobLoopTest, EmptyLinesInsideAreCountedAndSkipped) {
    setLines({picture("1.jpg"), "", "", picture("2.jpg"), ""});

    const JobRun run = runJob(session);

    ASSERT_TRUE(run.finished) << run.stall;
    EXPECT_EQ(session.job.lineCount, 4);
    EXPECT_TRUE(nativeExists(jobFolder(4) + "/1.jpg"));
    EXPECT_TRUE(nativeExists(jobFolder(4) + "/2.jpg"));
    EXPECT_EQ(textOf(Control::statusLabel), "（4/4）全部下载完毕！");
}

// The pictures are listed out of numeric order, so that sorting anywhere on the way would show in
// the server's requests.
TEST_F(JobLoopTest, LinesAreHandledInTheirOrder) {
    setLines({picture("3.jpg"), picture("1.jpg"), picture("4.jpg"), picture("2.jpg")});

    ASSERT_TRUE(runJob(session).finished);

    std::vector<std::string> asked;
    for (const auto& request : server.requests()) asked.push_back(request.path);
    EXPECT_EQ(asked, (std::vector<std::string>{"/p/3.jpg", "/p/1.jpg", "/p/4.jpg", "/p/2.jpg"}));
}

struct FolderNameCase {
    DateTime time;
    int lineCount;
    const char* name;
};

// The name strings together year, month, day, hour and minute without padding, then the line
// count; seconds are left out. So 2014-3-5 8:07 with 12 lines starts with "20143587", and midnight
// on 2000-1-1 gives "20001100". Different times can therefore give the same digits.
TEST_F(JobLoopTest, TheJobFolderIsNamedAfterTheClockAndTheLineCount) {
    const FolderNameCase cases[] = {
        {{2014, 3, 5, 8, 7, 0}, 12, "20143587共淘图12个地址"},
        {{2023, 11, 25, 14, 30, 59}, 1, "202311251430共淘图1个地址"},
        {{2000, 1, 1, 0, 0, 0}, 2, "20001100共淘图2个地址"},
        {{1999, 12, 31, 23, 59, 59}, 3, "199912312359共淘图3个地址"},
    };
    for (const FolderNameCase& c : cases) {
        const ClockOverride clock(fixedClock, c.time);
        // "a.jpg" is enough to pass the input check, and it is never fetched because no tick
        // follows.
        setLines(std::vector<std::string>(static_cast<std::size_t>(c.lineCount), "a.jpg"));
        startJob(session);  // no ticks: only the start is looked at

        EXPECT_EQ(utf8OfText(session.job.jobFolderName), c.name);
        EXPECT_TRUE(nativeExists(folder.native(c.name))) << c.name;
        // No tick comes to end this job, so the flag is cleared by hand before the next start.
        session.jobActive = false;
    }
}

// The name takes five readings in the order year, month, day, hour, minute. With reading k these
// give 2001, 2, 3, 4 and 5, hence "20012345"; reading the clock once, or in another order, would
// change the digits.
TEST_F(JobLoopTest, EachPartOfTheFolderNameIsItsOwnReadingOfTheClock) {
    {
        // Reading k says year 2000 + k, and k for every other field.
        std::atomic<int> readings{0};
        const ClockOverride clock(fixedClock, [&readings] {
            const int k = ++readings;
            return DateTime{2000 + k, k, k, k, k, k};
        });
        setLines({"a.jpg"});
        startJob(session);
        EXPECT_EQ(utf8OfText(session.job.jobFolderName), "20012345共淘图1个地址");
        session.jobActive = false;
    }
    {
        // The hour turns after the fourth reading: 08:59 and 09:00 become "80".
        std::atomic<int> readings{0};
        const ClockOverride clock(fixedClock, [&readings] {
            return ++readings <= 4 ? DateTime{2014, 3, 5, 8, 59, 59}
                                   : DateTime{2014, 3, 5, 9, 0, 0};
        });
        setLines({"a.jpg", "b.jpg"});
        startJob(session);
        EXPECT_EQ(utf8OfText(session.job.jobFolderName), "20143580共淘图2个地址");
    }
}

// The clock stands still and both jobs have one line, so they get the same folder name. The second
// address differs but ends in the same file name, so the existing file is kept and nothing is
// asked of the server.
TEST_F(JobLoopTest, TwoStartsInOneMinuteShareTheFolder) {
    setLines({picture("1.jpg")});
    ASSERT_TRUE(runJob(session).finished);
    server.serve("/q/1.jpg", "another picture", "image/jpeg");
    setLines({server.url("/q/1.jpg")});

    const JobRun second = runJob(session);

    ASSERT_TRUE(second.finished) << second.stall;
    EXPECT_EQ(host.messages().size(), 0u);
    EXPECT_EQ(server.requestCount("/q/1.jpg"), 0);  // the name is already there
    EXPECT_EQ(readNativeFile(jobFolder(1) + "/1.jpg"), "picture 1.jpg");
}

// --- status texts and the end ------------------------------------------------------------

TEST_F(JobLoopTest, StatusTextsCarryTheTagOfTheLastLineTaken) {
    // The history has to exist before the start, as the two folder texts are set before the first
    // tick. Their tag is empty because no line has been taken yet.
    PropertyHistory status(model, Control::statusLabel, Property::text);
    setLines({picture("1.jpg"), picture("2.jpg"), picture("3.jpg")});
    ASSERT_TRUE(runJob(session).finished);

    const std::string first = jobFolderName(3);
    EXPECT_EQ(utf8Of(status.texts()), (std::vector<std::string>{
                                          "（）正在创建文件夹名为：" + first,
                                          "（）文件夹：《" + first + "》已创建成功！",
                                          "（1/3）正在下载，请稍等……",
                                          "（2/3）正在下载，请稍等……",
                                          "（3/3）正在下载，请稍等……",
                                          "（3/3）全部下载完毕！",
                                      }));

    // The start doesn't reset the tag, so the second job's folder texts still carry "3/3" from the
    // first job. Its own "1/1" appears only once its line is taken.
    PropertyHistory secondStatus(model, Control::statusLabel, Property::text);
    setLines({picture("4.jpg"), ""});
    ASSERT_TRUE(runJob(session).finished);

    const std::string second = jobFolderName(1);
    EXPECT_EQ(utf8Of(secondStatus.texts()), (std::vector<std::string>{
                                                "（3/3）正在创建文件夹名为：" + second,
                                                "（3/3）文件夹：《" + second + "》已创建成功！",
                                                "（1/1）正在下载，请稍等……",
                                                "（1/1）全部下载完毕！",
                                            }));
}

TEST_F(JobLoopTest, AfterTheLastLineTheWindowIsIdleAgain) {
    setLines({picture("1.jpg"), picture("2.jpg")});
    // Taken once the lines are in the box, so the comparison also proves that the job leaves the
    // input text in place.
    const testing::ModelSnapshot before = snapshotOf(model);
    PropertyHistory boxEnabled(model, Control::itemUrlBox, Property::enabled);
    PropertyHistory buttonEnabled(model, Control::startButton, Property::enabled);

    const JobRun run = runJob(session);

    ASSERT_TRUE(run.finished) << run.stall;
    // One switch off and one on: the controls are locked for the whole job and don't flicker
    // between lines.
    EXPECT_EQ(boxEnabled.switches(), (std::vector<bool>{false, true}));
    EXPECT_EQ(buttonEnabled.switches(), (std::vector<bool>{false, true}));
    // Only the status and the log differ from the window before the start; counterLabel is
    // back to its idle text, the caption to "立即下载", the timer and the bar to 0.
    const testing::ModelSnapshot after = snapshotOf(model);
    testing::ModelSnapshot expected = before;
    expected.controls[static_cast<std::size_t>(Control::statusLabel)].text =
        textOfUtf8("（2/2）全部下载完毕！");
    expected.controls[static_cast<std::size_t>(Control::downloadLogBox)].text =
        textOfUtf8(picture("1.jpg") + "\r\n" + picture("2.jpg") + "\r\n");
    EXPECT_EQ(differences(expected, after), "");
    EXPECT_EQ(textOf(Control::counterLabel), settings::contactLine);

    EXPECT_FALSE(session.jobActive);
    // The folder name is cleared at the end, but the tag and the cursor stay. The cursor is one
    // past the last line, 3 for two lines.
    EXPECT_EQ(session.job.jobFolderName, "");
    EXPECT_EQ(session.job.progressTag, "2/2");
    EXPECT_EQ(session.job.cursor, 3);
}

// Two of the three names aren't served, so the end status counts 2 failures and the tally holds 1
// new file. The second job starts from zero, and with no failure the status drops that sentence
// altogether.
TEST_F(JobLoopTest, FailedDownloadsAreCountedPerJobInTheEndStatus) {
    setLines({picture("1.jpg"), picture("missing-a.jpg"), picture("missing-b.jpg")});
    ASSERT_TRUE(runJob(session).finished);

    EXPECT_EQ(textOf(Control::statusLabel), "（3/3）全部下载完毕！有2个图片下载失败。");
    EXPECT_EQ(session.tally.failedDownloads, 2);
    EXPECT_EQ(session.tally.newFiles, 1);

    setLines({picture("2.jpg")});
    ASSERT_TRUE(runJob(session).finished);
    EXPECT_EQ(textOf(Control::statusLabel), "（1/1）全部下载完毕！");
    EXPECT_EQ(session.tally.failedDownloads, 0);
}

// A page or package that can't be read counts as a failed line, a picture address that fails as a
// failed download. So the first job gives 2 and 1, and the second, whose picture arrives, names
// the failed line only.
TEST_F(JobLoopTest, FailedLinesAreNamedBesideFailedPicturesInTheEndStatus) {
    const std::string missingPackage = folder.native("missing.csv");
    setLines({server.url("/gone.htm?id=1"), picture("missing.jpg"), missingPackage});
    ASSERT_TRUE(runJob(session).finished);
    EXPECT_EQ(textOf(Control::statusLabel),
              "（3/3）全部下载完毕！有2个地址处理失败，有1个图片下载失败。");
    EXPECT_EQ(session.tally.failedLines, 2);
    EXPECT_EQ(session.tally.failedDownloads, 1);

    setLines({server.url("/gone.htm?id=1"), picture("1.jpg")});
    ASSERT_TRUE(runJob(session).finished);
    EXPECT_EQ(textOf(Control::statusLabel), "（2/2）全部下载完毕！有1个地址处理失败。");
    EXPECT_EQ(session.tally.failedLines, 1);
    EXPECT_EQ(session.tally.failedDownloads, 0);
}

// --- a job that can't run ----------------------------------------------------------------

TEST_F(JobLoopTest, AJobFolderThatCannotBeMadeIsNamedAndTheJobDoesNotStart) {
    // Neither place can hold a job folder: "missing" doesn't exist and "a file" is no folder. The
    // save folder itself must not be created on the way, which the check after the loop confirms.
    testing::writeNativeFile(folder.native("a file"), "x");
    for (const char* saveFolder : {"missing", "a file"}) {
        // Drops the previous round's message, so that each round can expect exactly one.
        host.clear();
        const Text save = folder.text() + "/" + saveFolder;
        model.setText(Control::saveFolderBox, save);
        setLines({picture("1.jpg")});

        const JobRun run = runJob(session);

        EXPECT_FALSE(run.started) << saveFolder;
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
        EXPECT_TRUE(model.enabled(Control::itemUrlBox));
        EXPECT_TRUE(model.enabled(Control::startButton));
        EXPECT_EQ(textOf(Control::startButton), "立即下载");
        EXPECT_EQ(model.number(Control::dispatchTimer), 0);
        EXPECT_FALSE(session.jobActive);
    }
    EXPECT_FALSE(nativeExists(folder.native("missing")));
    EXPECT_EQ(server.requests().size(), 0u);
}

// A symlink planted under the job folder's name (the name is predictable) is no job folder:
// nothing is written through it, and the job is refused as when the folder can't be made.
TEST_F(JobLoopTest, ASymlinkUnderTheJobFolderNameIsRefused) {
    const std::string elsewhere = folder.native("elsewhere");
    ASSERT_TRUE(testing::makeNativeFolder(elsewhere));
    // The link is in place before the start and points to a folder that does exist, so a plain
    // check for a folder that follows links would accept it.
    ASSERT_EQ(::symlink(elsewhere.c_str(), jobFolder(1).c_str()), 0);
    setLines({picture("1.jpg")});

    const JobRun run = runJob(session);

    EXPECT_FALSE(run.started);
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        utf8OfText(messages[0].message)
            .rfind("无法创建文件夹：" + utf8OfText(folder.text()) + "/" + jobFolderName(1), 0),
        0u);
    EXPECT_TRUE(model.enabled(Control::startButton));
    EXPECT_FALSE(session.jobActive);
    EXPECT_TRUE(listNativeFolder(elsewhere).empty());
    EXPECT_EQ(server.requests().size(), 0u);
}

// The job folder swapped for a symlink while the job runs: no download goes through the link,
// neither the one under way nor those after it, which fail as unwritable.
TEST_F(JobLoopTest, AJobFolderSwappedForASymlinkMidJobIsNotFollowed) {
    const std::string elsewhere = folder.native("elsewhere");
    const std::string moved = folder.native("moved");
    ASSERT_TRUE(testing::makeNativeFolder(elsewhere));
    const std::string job = jobFolder(3);
    // The swap happens while the first download's request is being answered, after the job folder
    // was made and before the picture's body arrives.
    server.handle("/p/swap.jpg", [&](const httplib::Request&, httplib::Response& r) {
        if (std::rename(job.c_str(), moved.c_str()) == 0) {
            static_cast<void>(::symlink(elsewhere.c_str(), job.c_str()));
        }
        r.set_content("picture swap", "image/jpeg");
    });
    setLines({picture("swap.jpg"), picture("1.jpg"), picture("2.jpg")});

    const JobRun run = runJob(session);

    ASSERT_TRUE(run.finished) << run.stall;
    EXPECT_TRUE(listNativeFolder(elsewhere).empty());
    // The picture under way lands in the renamed folder, so its write stays with the folder it
    // began in and doesn't look the path up again. The two later lines meet the link and make up
    // the 2 failures.
    EXPECT_EQ(readNativeFile(moved + "/swap.jpg"), "picture swap");
    EXPECT_EQ(session.tally.failedDownloads, 2);
}

TEST_F(JobLoopTest, AWorkerThreadThatCannotStartEndsTheJobWithAMessage) {
    setLines({picture("1.jpg"), picture("2.jpg")});
    // Makes the session's thread starter refuse, so the first tick has a line to hand over but no
    // worker to do it.
    session.threads.simulateRefusal(true);

    const JobRun run = runJob(session);

    ASSERT_TRUE(run.finished) << run.stall;
    EXPECT_EQ(run.ticks, 1);
    EXPECT_TRUE(session.jobAborted);
    const auto messages = host.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(utf8OfText(messages[0].title), "信息：");
    EXPECT_TRUE(model.enabled(Control::itemUrlBox));
    EXPECT_TRUE(model.enabled(Control::startButton));
    EXPECT_EQ(textOf(Control::startButton), "立即下载");
    EXPECT_EQ(textOf(Control::counterLabel), settings::contactLine);
    EXPECT_EQ(model.number(Control::dispatchTimer), 0);
    EXPECT_EQ(textOf(Control::statusLabel).rfind("（1/2）", 0), 0u) << textOf(Control::statusLabel);
    EXPECT_EQ(server.requests().size(), 0u);

    // The next start works again.
    session.threads.simulateRefusal(false);
    host.clear();
    // The lines are still in the box, so the same job runs again in full, and its start clears
    // jobAborted.
    ASSERT_TRUE(runJob(session).finished);
    EXPECT_FALSE(session.jobAborted);
    EXPECT_EQ(host.messages().size(), 0u);
    EXPECT_EQ(server.requestCount("/p/2.jpg"), 1);
}

}  // namespace
}  // namespace lansong
