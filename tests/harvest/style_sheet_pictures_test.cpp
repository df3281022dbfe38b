/*
 * Runs item page jobs with only the style sheet pictures switched on, and checks which pictures
 * are taken from the sheets a page links to and how they are saved. The job goes through the
 * page's sheets in order, and fetches and saves the pictures of one sheet before it asks for the
 * next. The first tests share a page with two sheets, built in the fixture's constructor; the
 * others serve small pages of their own. As the sheets contain full addresses, the server must be
 * running before their text is put together.
 */
#include "harvest/style_sheet_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/item_page_fixture.h"

namespace lansong {
namespace {

using testing::boxLines;
using testing::gbk;
using testing::ItemPageJobTest;
using testing::PictureKinds;
using testing::readNativeFile;

class StyleSheetPicturesTest : public ItemPageJobTest {
protected:
    StyleSheetPicturesTest() {
        for (const char* path : {"/s/one.jpg", "/s/two.png", "/s/three.gif", "/s/four.jpg",
                                 "/s/secure.jpg", "/s/relative.jpg", "/s/font.woff"}) {
            servePicture(path);
        }
        // Cutting the five characters of "http:" leaves an address without a scheme. With "https:"
        // in front it serves rule .d, and as it is rule .e.
        const std::string relative = url("").substr(5);  // "//127.0.0.1:port"
        server.serve("/css/a.css",
                     ".a{background:url(" + url("/s/one.jpg") +
                         ")}\n"
                         ".b{background:url(\"" +
                         url("/s/two.png") +
                         "\")}\n"
                         ".c{background:url('" +
                         url("/s/three.gif") +
                         "')}\n"
                         ".d{background:url(https:" +
                         relative +
                         "/s/secure.jpg)}\n"
                         ".e{background:url(" +
                         relative +
                         "/s/relative.jpg)}\n"
                         "@font-face{src:url(" +
                         url("/s/font.woff") + ")}\n",
                     "text/css");
        // This sheet has a single picture, so under sorted naming it replaces the first sheet's
        // 1.jpg and leaves 2.png and 3.gif alone.
        server.serve("/css/b.css", ".f{background:url(" + url("/s/four.jpg") + ")}\n", "text/css");
        page = servePage("/item.htm",
                         "<html><head><title>样式</title>\n"
                         "<link rel=\"stylesheet\" href=\"" +
                             url("/css/a.css") +
                             "\">\n"
                             "<link rel=\"stylesheet\" href=\"" +
                             url("/css/b.css?v=2") +
                             "\">\n"
                             "</head><body></body></html>");
    }

    // The address of the page with both sheets, without a query.
    std::string page;
};

TEST_F(StyleSheetPicturesTest, SortedNamingRestartsForEverySheet) {
    choose(PictureKinds{false, false, true, true});

    runJob({page + "?id=3"});

    const std::string folder = "3_岚松集萃_样式/其他图片/";
    EXPECT_EQ(namesIn("3_岚松集萃_样式"), (std::vector<std::string>{"其他图片"}));
    // Four pictures are saved but three files remain, because numbering starts at 1 again for the
    // second sheet. The extension comes from each address, so names clash only where number and
    // extension are both the same.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"1.jpg", "2.png", "3.gif"}));
    // The second sheet's 1.jpg was written over the first sheet's.
    EXPECT_EQ(readNativeFile(inJob(folder + "1.jpg")), pictureBody("/s/four.jpg"));
    EXPECT_EQ(readNativeFile(inJob(folder + "2.png")), pictureBody("/s/two.png"));
    EXPECT_EQ(readNativeFile(inJob(folder + "3.gif")), pictureBody("/s/three.gif"));

    // The page is fetched once by the head; this section takes the kept page.
    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"/item.htm", "/css/a.css", "/s/one.jpg", "/s/two.png",
                                        "/s/three.gif", "/css/b.css", "/s/four.jpg"}));
    // Request 5 is the second sheet, after the page, the first sheet and its three pictures.
    // requestedPaths leaves the query out, so the full target is needed to see that "?v=2" was
    // sent.
    EXPECT_EQ(server.requests().at(5).target, "/css/b.css?v=2");
    EXPECT_EQ(recorder.styleSheets(),
              url("/css/a.css") + "\r\n\r\n" + url("/css/b.css?v=2") + "\r\n\r\n");
    EXPECT_EQ(boxLines(recorder.log()),
              (std::vector<std::string>{url("/s/one.jpg"), url("/s/two.png"), url("/s/three.gif"),
                                        url("/s/four.jpg")}));
    // Unlike the file numbers, the counter runs on across sheets, and it reaches 4 although one
    // file was overwritten.
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件"), gbk("新下载：4个文件")}));
    // The section has no status text of its own.
    EXPECT_EQ(recorder.statuses().at(2), gbk("（1/1）正在分析并下载中，请稍等……"));
    // This text follows the one above directly, so nothing was shown in between while the sheets
    // were worked through.
    EXPECT_EQ(recorder.statuses().at(3), gbk("（1/1）全部下载完毕！"));
}

TEST_F(StyleSheetPicturesTest, UnsortedNamingTakesTheLastSegment) {
    choose(PictureKinds{false, false, true, false});

    runJob({page});

    // Without numbers nothing is overwritten here, since the four last segments differ and the
    // pictures of both sheets lie side by side in the job folder.
    EXPECT_EQ(namesIn(), (std::vector<std::string>{"four.jpg", "one.jpg", "three.gif", "two.png"}));
    EXPECT_EQ(readNativeFile(inJob("one.jpg")), pictureBody("/s/one.jpg"));
    EXPECT_EQ(server.requestCount("/s/secure.jpg"), 0);
    EXPECT_EQ(server.requestCount("/s/relative.jpg"), 0);
    EXPECT_EQ(server.requestCount("/s/font.woff"), 0);
}

TEST_F(ItemPageJobTest, ProgressRisesByTheMatchNumberOfEachSheet) {
    server.serve("/css/a.css", ".a{background:url(" + url("/s/one.jpg") + ")}", "text/css");
    servePicture("/s/one.jpg");
    std::string body = "<title>T</title>";
    for (int j = 1; j <= 20; ++j) {
        // Addresses 15 and 20 are the sheets and the rest are fillers. The title holds no address,
        // so j is also the match's number on the page.
        const std::string path = j == 15 || j == 20 ? "/css/a.css" : "/n/" + std::to_string(j);
        body += "<a href=\"" + url(path) + "\">" + std::to_string(j) + "</a>";
    }
    const std::string page = servePage("/item.htm", body);
    choose(PictureKinds{false, false, true, true});

    runJob({page + "?id=1"});

    // Progress stands at 90 when the section starts and grows by the match number of each sheet:
    // 90 + 15 = 105, then 105 + 20 = 125. It may pass 100 on the way; the end of the job sets 100
    // and then 0.
    EXPECT_EQ(recorder.progress(), (std::vector<int>{1, 90, 105, 125, 100, 0}));
    // The same sheet twice: listed twice and its picture saved again, each fetched once (the
    // item keeps what it fetched).
    EXPECT_EQ(server.requestCount("/css/a.css"), 1);
    EXPECT_EQ(recorder.styleSheets(),
              url("/css/a.css") + "\r\n\r\n" + url("/css/a.css") + "\r\n\r\n");
    EXPECT_EQ(server.requestCount("/s/one.jpg"), 1);
    EXPECT_EQ(server.requestCount("/n/1"), 0);
}

TEST_F(ItemPageJobTest, APageWithoutSheetsMakesTheFolderButFetchesNothingElse) {
    const std::string page =
        servePage("/item.htm", "<title>T</title><a href=\"" + url("/shop.htm") + "\">x</a>");
    choose(PictureKinds{false, false, true, true});

    runJob({page + "?id=1"});

    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm"}));
    EXPECT_TRUE(recorder.styleSheets().empty());
    // Sorted naming makes the picture folder without waiting for a first picture, so a page with
    // no sheets still ends up with an empty one.
    EXPECT_TRUE(namesIn("1_岚松集萃_T/其他图片").empty());
    EXPECT_TRUE(testing::nativeExists(inJob("1_岚松集萃_T/其他图片")));
}

}  // namespace
}  // namespace lansong
