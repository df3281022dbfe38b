#include "harvest/item_page_head.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "harvest/item_page_fixture.h"
#include "harvest/item_page_state.h"
#include "sites/site_rules.h"
#include "support/clock_override.h"

namespace lansong {
namespace {

using testing::gbk;
using testing::ItemPageJobTest;
using testing::PictureKinds;
using testing::utf8;

// The main pictures the head's reading of the page lists.
TextList mainPictureAddresses(const ItemPageState& state) {
    TextList addresses;
    for (const PlannedPicture& picture : state.page.mainPictures)
        addresses.push_back(picture.address);
    return addresses;
}

// The head on its own: the line, the job folder and the options set as a job sets them.
class ItemPageHeadTest : public ItemPageJobTest {
protected:
    // The recorder listens before the line begins, so it hears everything from the start. The
    // numbers 1, 1 come back as "（1/1）" in the status text.
    ItemPageHeadTest() {
        report.listen(recorder);
        report.beginLine(1, 1);
    }
    ItemPageState head(const std::string& line) {
        lineJob.currentLine = textOfUtf8(line);
        lineJob.jobFolderName = GBK_TEXT("任务");
        lineJob.folder = temp.text() + "\\" + GBK_TEXT("任务") + "\\";
        // The options are taken over at each call, so a choose() between two head() calls counts
        // for the second one.
        lineJob.options = options;
        ItemPageState state;
        LineContext context{report, lineJob, tally, io, clock};
        runItemPageHead(context, state);
        return state;
    }

    JobReport report;
    DownloadJob lineJob;
    JobTally tally;
    FoundationIo io{http, report, lineJob};
};

TEST_F(ItemPageHeadTest, ItemNumberAndFolderName) {
    servePage("/item.htm", "<html><head><title>A-B/C\\D...-淘宝网</title></head></html>");
    struct Case {
        std::string query;
        std::string itemId;
        std::string folderName;
    };
    // The number runs from the first "id=" to the next "&" or the next "id=", so "?id=77id=88"
    // gives 77. The search minds case and not word starts: in "?ID=5&uid=9&id=6" it skips "ID="
    // and finds the "id=" within "uid=", which gives 9. An "id=" with nothing after it leaves the
    // name starting with "_", without the clock's digits. Separators stay in itemId and become
    // spaces only in the folder name.
    const Case cases[] = {
        {"?spm=a1z10&id=520123&ns=1", "520123", "520123_岚松集萃_AB C D"},
        {"?id=520123", "520123", "520123_岚松集萃_AB C D"},
        {"?id=&spm=1", "", "_岚松集萃_AB C D"},
        {"?id=77id=88", "77", "77_岚松集萃_AB C D"},
        {"?ID=5&uid=9&id=6", "9", "9_岚松集萃_AB C D"},
        {"?id=a/b\\c&x=1", "a/b\\c", "a b c_岚松集萃_AB C D"},
    };
    for (const Case& c : cases) {
        const ItemPageState state = head(url("/item.htm") + c.query);
        EXPECT_EQ(utf8(state.itemId), c.itemId) << c.query;
        EXPECT_EQ(utf8(state.itemFolderName), c.folderName) << c.query;
        // From "A-B/C\D...-淘宝网" the shop suffix, the hyphen and the "..." go, and the two
        // separators become spaces.
        EXPECT_EQ(utf8(state.pageTitle), "AB C D") << c.query;
    }
}

TEST_F(ItemPageHeadTest, TitleCleaning) {
    struct Case {
        std::string page;
        std::string folderName;
    };
    const std::string tmall = LANSONG_TMALL_TITLE_SUFFIX;
    // An empty title still adds its underscore, as in "1_岚松集萃_", while a page without a lower-case
    // "<title>" ends at "1_岚松集萃". That underscore is the only thing that tells the two apart in
    // the name.
    const Case cases[] = {
        {"<title>A-B/C\\D...-淘宝网</title>", "1_岚松集萃_AB C D"},
        {"<title>真皮-女包 2014" + tmall + "</title>", "1_岚松集萃_真皮女包 2014"},
        // Only "..." goes: two dots stay, four leave one.
        {"<title>a..b....c</title>", "1_岚松集萃_a..b.c"},
        // Nothing is trimmed; the title ends at the next "<title>" as well.
        {"<title> x <title>y</title>", "1_岚松集萃_ x "},
        {"<html><title>", "1_岚松集萃_"},
        {"<TITLE>big</TITLE>", "1_岚松集萃"},
        {"<html>no title</html>", "1_岚松集萃"},
        // A ")" of the title is a double quote by now.
        {"<title>a(b)</title>", "1_岚松集萃_a(b\""},
    };
    for (const Case& c : cases) {
        // The address stays the same for all cases, so each page has to replace the one before it.
        servePage("/item.htm", c.page);
        EXPECT_EQ(utf8(head(url("/item.htm?id=1")).itemFolderName), c.folderName) << c.page;
    }
}

TEST_F(ItemPageHeadTest, WithoutIdTheFolderIsNamedByTheClock) {
    servePage("/offer/1.html", "<title>标题</title>");

    {
        // The parts are joined without leading zeros: 2014, 3, 5, 8, 7, 9 become 201435879. The
        // block ends this override before the next one is set.
        const testing::ClockOverride fixed(clock, DateTime{2014, 3, 5, 8, 7, 9});
        EXPECT_EQ(utf8(head(url("/offer/1.html")).itemFolderName), "201435879_岚松集萃_标题");
    }

    // Each part is a reading of its own, taken from the year to the second: a clock that moves
    // on between readings shows it.
    int readings = 0;
    const testing::ClockOverride moving(clock, std::function<DateTime()>([&readings] {
                                            const int n = ++readings;
                                            // Reading n has n in every part, so each digit tells
                                            // which reading it came from: 2001 from the first,
                                            // month 2 from the second, up to second 6 from the
                                            // sixth. A single reading used for all parts would
                                            // give 200111111 instead.
                                            return DateTime{2000 + n, n, n, n, n, n};
                                        }));
    const ItemPageState state = head(url("/offer/1.html"));
    EXPECT_EQ(readings, 6);
    EXPECT_EQ(utf8(state.itemFolderName), "200123456_岚松集萃_标题");
    // The clock's digits go into the folder name only; the item number stays empty.
    EXPECT_TRUE(state.itemId.empty());
}

TEST_F(ItemPageHeadTest, UnsortedSavingTakesNoFolderNameAndNoTitle) {
    servePage("/item.htm", "<title>标题</title><img src=\"http://x/1.jpg\">");
    choose(PictureKinds{true, true, true, false});

    const ItemPageState state = head(url("/item.htm?id=42"));

    EXPECT_TRUE(state.itemId.empty());
    EXPECT_TRUE(state.itemFolderName.empty());
    EXPECT_TRUE(state.pageTitle.empty());
    EXPECT_FALSE(state.sortedSaving());
    EXPECT_EQ(state.itemFolder, state.jobFolder);
    EXPECT_EQ(mainPictureAddresses(state), (TextList{"http://x/1.jpg"}));
    // The head makes no folder.
    EXPECT_TRUE(testing::listNativeFolder(temp.path()).empty());
}

TEST_F(ItemPageHeadTest, PageTextHasQuotesForBracketsAndItsMatches) {
    servePage("/item.htm",
              "<title>T</title><i style=\"background:url(http://x/a.jpg)\"></i>"
              "<img src=\"http://x/b.jpg_60x60.jpg\">");

    const ItemPageState state = head(url("/item.htm?id=1"));

    EXPECT_EQ(state.pageText,
              gbk("<title>T</title><i style=\"background:url(http://x/a.jpg\"\"></i>"
                  "<img src=\"http://x/b.jpg_60x60.jpg\">"));
    EXPECT_EQ(mainPictureAddresses(state), (TextList{"http://x/a.jpg", "http://x/b.jpg"}));
}

// Of the page's addresses only those a section takes are kept, the style sheets with their
// number among all, each looked at as it is found: a page of a million links holds no list.
TEST_F(ItemPageHeadTest, KeepsOnlyTheAddressesTheSectionsTake) {
    servePage("/item.htm",
              "<title>T</title><a href=\"http://x/shop.htm\">shop</a>"
              "<link href=\"http://x/a.css\"><a href=\"http://x/more.htm\">more</a>"
              "<img src=\"http://x/1.jpg_60x60.jpg\"><img src=\"http://x/2.png\">");

    const ItemPageState state = head(url("/item.htm?id=1"));

    EXPECT_EQ(mainPictureAddresses(state), (TextList{"http://x/1.jpg"}));
    EXPECT_EQ(state.page.pageAddresses, 5);
    ASSERT_EQ(state.page.styleSheets.size(), 1u);
    EXPECT_EQ(state.page.styleSheets[0].match, 2);
    EXPECT_EQ(state.page.styleSheets[0].address, "http://x/a.css");
}

TEST_F(ItemPageHeadTest, JobAndItemFolderPaths) {
    servePage("/item.htm", "<title>T</title>");
    const Text base = temp.text();
    const Text expectedJob = base + "\\" + GBK_TEXT("任务") + "\\";

    choose(PictureKinds{true, true, true, true});
    const ItemPageState sorted = head(url("/item.htm?id=7"));
    EXPECT_EQ(sorted.jobFolder, expectedJob);
    // Both folders end in a backslash, so a file name can be appended directly, sorted or not.
    EXPECT_EQ(sorted.itemFolder, expectedJob + GBK_TEXT("7_岚松集萃_T") + "\\");

    choose(PictureKinds{true, true, true, false});
    const ItemPageState unsorted = head(url("/item.htm?id=7"));
    EXPECT_EQ(unsorted.jobFolder, expectedJob);
    EXPECT_EQ(unsorted.itemFolder, expectedJob);
}

TEST_F(ItemPageHeadTest, WhatAnItemTellsAtItsStart) {
    servePage("/item.htm", "<title>T</title>");

    head(url("/item.htm?id=1"));

    EXPECT_EQ(recorder.busy(), std::vector<bool>{true});
    EXPECT_EQ(recorder.status(), gbk("（1/1）正在分析并下载中，请稍等……"));
    EXPECT_EQ(recorder.progress(), std::vector<int>{1});
    // The one counter text is empty, so a new item doesn't go on showing the count of the item
    // before.
    EXPECT_EQ(recorder.counters(), std::vector<Text>{Text()});
}

// Through a whole job: a number holding separators names one folder inside the job folder.
TEST_F(ItemPageJobTest, AnItemNumberWithSeparatorsStaysInsideTheJobFolder) {
    servePage("/item.htm", "<title>包</title>");
    choose(PictureKinds{true, false, false, true});

    // The number is "../x/..\y", up to the "&". Its three separators become spaces, which gives
    // ".. x .. y"; the pairs of dots stay, but without separators they no longer climb out of the
    // folder.
    runJob({url("/item.htm?id=../x/..\\y&z=1")});

    // The job folder has to be the only entry; a number followed as a path would have left a
    // folder beside it.
    EXPECT_EQ(testing::listNativeFolder(temp.path()).size(), 1u);
    EXPECT_EQ(namesIn(), (std::vector<std::string>{".. x .. y_岚松集萃_包"}));
    EXPECT_TRUE(std::filesystem::is_directory(inJob(".. x .. y_岚松集萃_包/主图及属性图")));
}

// A page is its bytes up to the first zero byte, whether it comes straight from the client
// (one at a time) or is read back from the part file it was fetched ahead into.
TEST_F(ItemPageJobTest, APageEndsAtItsFirstZeroByteFetchedAheadOrNot) {
    servePicture("/img/before.jpg");
    servePicture("/img/after.jpg");
    // The zero byte is added as a std::string of length one, because a "\0" literal would be taken
    // as an empty C string and add nothing.
    server.serve("/zero.htm",
                 "<title>Z</title><img src=\"" + url("/img/before.jpg") + "\">" +
                     std::string(1, '\0') + "<img src=\"" + url("/img/after.jpg") + "\">",
                 "text/html");
    // Unsorted saving puts the picture straight into the job folder under its own name, so the
    // listing shows at once which half of the page was read.
    choose(PictureKinds{true, false, false, false});
    for (const int transfers : {1, 16}) {
        SCOPED_TRACE(transfers);
        parallel = transfers;
        server.clearRequests();

        runJob({url("/zero.htm?id=1")});

        EXPECT_EQ(namesIn(), std::vector<std::string>{"before.jpg"});
        // One request in both rounds: a page fetched ahead is read from its part file and not
        // asked for again.
        EXPECT_EQ(server.requestCount("/zero.htm"), 1);
        EXPECT_EQ(server.requestCount("/img/after.jpg"), 0);
        // The next round must not find this round's picture.
        std::filesystem::remove_all(jobFolder());
    }
}

}  // namespace
}  // namespace lansong
