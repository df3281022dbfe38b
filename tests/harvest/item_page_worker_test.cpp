#include "harvest/item_page_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "harvest/item_page_fixture.h"
#include "model/initial_texts.h"
#include "support/failure_entry.h"

namespace lansong {
namespace {

using testing::boxLines;
using testing::failureEntry;
using testing::gbk;
using testing::ItemPageJobTest;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::PictureKinds;
using testing::readNativeFile;
using testing::TempFolder;
using testing::utf8;

// One item with a picture for each section: one in the page itself, one in the description that
// data-tfs-url points to, and one in the style sheet. Each picture has its own bytes, so a file
// saved in the wrong folder shows.
TEST_F(ItemPageJobTest, EverySectionRunsInTurnOnOneItem) {
    servePicture("/img/m.jpg");
    servePicture("/d/p.jpg");
    servePicture("/s/one.jpg");
    server.serve("/desc3", gbk("var desc='<p><img src=\"" + url("/d/p.jpg") + "\"></p>';"));
    server.serve("/css/a.css", ".a{background:url(" + url("/s/one.jpg") + ")}", "text/css");
    // The page names "/img/m.jpg_60x60.jpg", but only "/img/m.jpg" is served. The picture arrives
    // only if the size suffix is cut off before the request.
    const std::string page =
        servePage("/item.htm", "<html><head><title>全部</title><link rel=\"stylesheet\" href=\"" +
                                   url("/css/a.css") + "\"></head><body><img src=\"" +
                                   url("/img/m.jpg_60x60.jpg") + "\"><div data-tfs-url=\"" +
                                   url("/desc3") + "\"></div></body></html>");

    runJob({page + "?id=4"});

    const std::string item = "4_岚松集萃_全部/";
    // This is the order of the listing; the order in which the sections ran shows in the requests
    // below.
    EXPECT_EQ(namesIn(item), (std::vector<std::string>{"主图及属性图", "其他图片", "宝贝描述"}));
    EXPECT_EQ(readNativeFile(inJob(item + "主图及属性图/1.jpg")), pictureBody("/img/m.jpg"));
    EXPECT_EQ(readNativeFile(inJob(item + "宝贝描述/A1.jpg")), pictureBody("/d/p.jpg"));
    EXPECT_EQ(readNativeFile(inJob(item + "其他图片/1.jpg")), pictureBody("/s/one.jpg"));

    // Each section finishes before the next one asks for anything: the main picture, then the
    // description and its picture, then the style sheet and its picture. The path is recorded
    // without the "?id=4".
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm", "/img/m.jpg", "/desc3",
                                                          "/d/p.jpg", "/css/a.css", "/s/one.jpg"}));
    // The log holds saved pictures only; the style sheet goes to a box of its own, and the
    // description's address to neither.
    EXPECT_EQ(boxLines(recorder.log()),
              (std::vector<std::string>{url("/img/m.jpg"), url("/d/p.jpg"), url("/s/one.jpg")}));
    EXPECT_EQ(recorder.styleSheets(), url("/css/a.css") + "\r\n\r\n");
    // The style sheet is the page's first match.
    EXPECT_EQ(recorder.progress(), (std::vector<int>{1, 10, 20, 25, 50, 60, 70, 90, 91, 100, 0}));
    // The counter starts empty and is told again after each new file.
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件")}));
    const std::vector<Text> status = recorder.statuses();
    // The first two texts come before the item's own. The section for other pictures tells none,
    // so the text for the description is followed directly by the closing one.
    ASSERT_EQ(status.size(), 6u);
    EXPECT_EQ(status[2], gbk("（1/1）正在分析并下载中，请稍等……"));
    EXPECT_EQ(status[3], gbk("（1/1）正在下载主图与属性图……"));
    EXPECT_EQ(status[4], gbk("（1/1）正在下载宝贝描述中……"));
    EXPECT_EQ(status[5], gbk("（1/1）全部下载完毕！"));
    EXPECT_EQ(job->tally().newFiles, 3);
    EXPECT_EQ(recorder.busy(), std::vector<bool>{true});
}

// A page that can't be had, or that holds neither a title nor a picture address (what a login
// or verification wall sends), is a failed line: reported with its reason, counted, and nothing
// of it is written, not even the package folder or a record. The job goes on.
TEST_F(ItemPageJobTest, APageThatIsNoItemPageIsAFailedLineThatWritesNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;  // serves /item.htm, or not
        std::string reason;
        std::string status;
    };
    // This page comes with a normal answer, so only its content can give it away. Its title is a
    // single space, which counts as no title, and its two addresses are a script and a form
    // target, not pictures.
    const std::string login =
        "<html><head><meta charset=\"gbk\"><title> </title>"
        "<script src=\"http://127.0.0.1/login.js\"></script></head><body><form "
        "action=\"http://127.0.0.1/login\">请登录</form></body></html>";
    const std::string loginReason = "页面中既没有标题也没有图片，可能是登录或验证页面";
    // The "missing" case serves nothing and has to come first: what a later case serves at
    // /item.htm stays there for the rest of the test.
    const Case cases[] = {
        {"missing", [] {}, "HTTP 404", "（1/2）宝贝页面下载失败（HTTP 404），已跳过。"},
        {"empty", [this] { server.serve("/item.htm", ""); }, "服务器返回的内容为空",
         "（1/2）宝贝页面下载失败（服务器返回的内容为空），已跳过。"},
        {"login wall", [&] { servePage("/item.htm", login); }, loginReason,
         "（1/2）宝贝页面中既没有标题也没有图片，可能是登录或验证页面，已跳过。"},
    };
    servePicture("/p/next.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case saves into a folder of its own. saveFolder has to be set before runJob, which
        // hands it to the job.
        TempFolder save;
        saveFolder = save.text();
        // The package is switched on here, since otherwise its absence below would prove nothing.
        options.package = true;
        options.detailPictures = true;
        server.clearRequests();
        c.arrange();

        // The second line is a plain picture address. It shows that the job goes on after the
        // failed page.
        runJob({url("/item.htm?id=8"), url("/p/next.jpg")});

        // Only the next line's picture: no item folder, no package folder, no package file.
        EXPECT_EQ(namesIn(), (std::vector<std::string>{"next.jpg"}));
        EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm", "/p/next.jpg"}));
        EXPECT_EQ(boxLines(recorder.log()),
                  (std::vector<std::string>{failureEntry(url("/item.htm?id=8"), c.reason),
                                            url("/p/next.jpg")}));
        const std::vector<Text> shown = recorder.statuses();
        // Stops the case here if texts are missing, since the next checks index into the list.
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(utf8(shown[2]), "（1/2）正在分析并下载中，请稍等……");
        EXPECT_EQ(utf8(shown[3]), c.status);
        // A page that fails counts as a line and not as a download, so the two numbers never count
        // the same failure twice.
        EXPECT_EQ(job->tally().failedLines, 1);
        EXPECT_EQ(job->tally().failedDownloads, 0);
        EXPECT_EQ(job->tally().newFiles, 1);
        EXPECT_TRUE(job->combinedPackage().empty());
        EXPECT_EQ(utf8(recorder.status()), "（2/2）全部下载完毕！有1个地址处理失败。");
        // The progress of the failed line still goes from 1 to 100 and isn't left standing at its
        // start.
        EXPECT_EQ(recorder.progress(), (std::vector<int>{1, 100, 0, 50, 100, 0}));
    }
}

// The counterpart of the failed pages: either a title or a picture address is enough. The first
// page has no picture and still gets its folder; the second has no title, so its folder name ends
// without the last underscore.
TEST_F(ItemPageJobTest, APageWithATitleOrAPictureAloneIsHarvested) {
    servePicture("/img/m.jpg");
    const std::string titled = servePage("/titled.htm", "<title>只有标题</title>");
    const std::string pictured =
        servePage("/pictured.htm", "<img src=\"" + url("/img/m.jpg") + "\">");
    choose(PictureKinds{true, false, false, true});

    runJob({titled + "?id=1", pictured + "?id=2"});

    EXPECT_EQ(namesIn(), (std::vector<std::string>{"1_岚松集萃_只有标题", "2_岚松集萃"}));
    EXPECT_EQ(readNativeFile(inJob("2_岚松集萃/主图及属性图/1.jpg")), pictureBody("/img/m.jpg"));
    EXPECT_EQ(job->tally().failedLines, 0);
}

// The two pages name the same picture in different sizes, "_60x60" and "_310x310". Both come down
// to shared.jpg, so in a shared folder the second item finds the file already there.
TEST_F(ItemPageJobTest, UnsortedItemsShareTheJobFolderAndCountTheirOwnDownloads) {
    servePicture("/img/shared.jpg");
    servePicture("/img/own.jpg");
    const std::string first =
        servePage("/one.htm", "<img src=\"" + url("/img/shared.jpg_60x60.jpg") + "\">");
    const std::string second =
        servePage("/two.htm", "<img src=\"" + url("/img/shared.jpg_310x310.jpg") +
                                  "\"><img src=\"" + url("/img/own.jpg") + "\">");
    choose(PictureKinds{true, false, false, false});

    runJob({first, second});

    EXPECT_EQ(namesIn(), (std::vector<std::string>{"own.jpg", "shared.jpg"}));
    // The picture is fetched once but logged for both items, so the log has three entries for two
    // files.
    EXPECT_EQ(server.requestCount("/img/shared.jpg"), 1);
    EXPECT_EQ(boxLines(recorder.log()),
              (std::vector<std::string>{url("/img/shared.jpg"), url("/img/shared.jpg"),
                                        url("/img/own.jpg")}));
    // The empty text between the counts is the reset at the second item. That item then counts 1,
    // for own.jpg alone, and not 2.
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), "", gbk("新下载：1个文件")}));
    // Two texts open the job and two belong to the first item, so index 4 is the start of the
    // second. The closing text doesn't appear between items.
    EXPECT_EQ(recorder.statuses().at(4), gbk("（2/2）正在分析并下载中，请稍等……"));
}

// lansong-cli runs the same job in-process.
class CliItemPageTest : public ItemPageJobTest {
protected:
    // Returns the exit code. The streams out and err collect across calls, so a test that compares
    // them whole should call this once.
    int runCli(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::istringstream in(input);
        return cli::runCli(arguments, cli::CliStreams{in, out, err}, clock);
    }
    // The one job folder the command line made in the save folder.
    std::string cliJobFolder() const {
        const std::vector<std::string> names = listNativeFolder(temp.path());
        // Gives an empty path unless there is exactly one entry, so a missing or a second job
        // folder can't pass unnoticed as the right one.
        return names.size() == 1 ? temp.native(names[0]) : std::string();
    }

    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliItemPageTest, KeepsTheOrderOfAMixedJob) {
    servePicture("/p/first.jpg");
    servePicture("/p/last.png");
    servePicture("/img/i1.jpg");
    servePicture("/img/i2.jpg");
    const std::string one = servePage(
        "/item1.htm", "<title>一</title><img src=\"" + url("/img/i1.jpg_60x60.jpg") + "\">");
    const std::string two = servePage(
        "/item2.htm", "<title>二</title><img src=\"" + url("/img/i2.jpg_400x400.jpg") + "\">");
    const std::string lines = url("/p/first.jpg") + "\n" + one + "?id=1\r\n\n" + two + "?id=2\n" +
                              url("/p/last.png") + "\n";

    // One transfer at a time: the requests come in the order of the lines.
    EXPECT_EQ(
        runCli({"-q", "--parallel", "1", "--no-package", "-o", temp.path(), "-i", "-"}, lines), 0)
        << err.str();

    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"/p/first.jpg", "/item1.htm", "/img/i1.jpg", "/item2.htm",
                                        "/img/i2.jpg", "/p/last.png"}));
    const std::string folder = cliJobFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(listNativeFolder(folder), (std::vector<std::string>{"1_岚松集萃_一", "2_岚松集萃_二",
                                                                  "first.jpg", "last.png"}));
    EXPECT_EQ(readNativeFile(folder + "/1_岚松集萃_一/主图及属性图/1.jpg"),
              pictureBody("/img/i1.jpg"));
    EXPECT_EQ(readNativeFile(folder + "/2_岚松集萃_二/主图及属性图/1.jpg"),
              pictureBody("/img/i2.jpg"));
    EXPECT_EQ(out.str(),
              "job folder: " + folder + "\nnew files: 4  failed downloads: 0  failed lines: 0\n");
}

TEST_F(CliItemPageTest, PrintsTheItemStatusLinesAndFailsOnAFailedPicture) {
    servePicture("/img/ok.jpg");
    // The picture gone.jpg is never served, so the server answers 404 for it.
    const std::string page =
        servePage("/item.htm", "<title>宝贝</title><img src=\"" + url("/img/ok.jpg") +
                                   "\"><img src=\"" + url("/img/gone.jpg") + "\">");

    // One failed picture is enough for exit code 1, even though the line itself doesn't count as
    // failed.
    EXPECT_EQ(runCli({"--no-detail", "--no-other", "-o", temp.path(), page + "?id=6"}), 1)
        << err.str();

    const std::string folder = cliJobFolder();
    EXPECT_EQ(listNativeFolder(folder + "/6_岚松集萃_宝贝/主图及属性图"),
              (std::vector<std::string>{"1.jpg"}));
    // Without -q the status texts are printed too, so single lines are searched for in the output.
    const std::string printed = out.str();
    EXPECT_NE(printed.find("（1/1）正在分析并下载中，请稍等……\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("（1/1）正在下载主图与属性图……\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("（1/1）全部下载完毕！有1个图片下载失败。\n"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("new files: 1  failed downloads: 1  failed lines: 0\n"),
              std::string::npos)
        << printed;
    // The error names the number of the input line and the address of the picture, not that of the
    // page it was found on.
    EXPECT_EQ(err.str(), "lansong-cli: line 1: failed: " + url("/img/gone.jpg") + ": HTTP 404\n");
}

}  // namespace
}  // namespace lansong
