/*
 * Runs whole item page jobs against the fixture's server with the main picture kind switched on,
 * and checks which pictures are requested, under which names they are saved and what the user is
 * shown. A test first chooses the kinds, then runs the job, and only then reads the job folder,
 * the recorder, the server's request counts and the tally. Sorted naming puts numbered files in a
 * folder per item, while unsorted naming puts files named after their address straight into the
 * job folder. Most tests share one page whose addresses cover repeats, thumbnails, other formats
 * and a picture that fails.
 */
#include "harvest/main_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/item_page_fixture.h"
#include "support/clock_override.h"
#include "support/failure_entry.h"

namespace lansong {
namespace {

using testing::boxLines;
using testing::failureEntry;
using testing::gbk;
using testing::ItemPageJobTest;
using testing::PictureKinds;
using testing::readNativeFile;

class MainPicturesTest : public ItemPageJobTest {
protected:
    // missing.jpg is not served, so its fetch ends in HTTP 404. c.png and d.gif are served
    // although no request for them is expected: if the job did take them, they would show up as
    // extra files and requests, not as failures.
    MainPicturesTest() {
        for (const char* path :
             {"/img/a.jpg", "/img/b.jpg_100x100.jpg", "/img/c.png", "/img/d.gif", "/img/e.jpg"}) {
            servePicture(path);
        }
        // The gallery and the zoom show a.jpg in two sizes; .png and .gif come first.
        page = servePage("/item.htm",
                         "<html><head><title>女包</title></head><body>\n"
                         "<img src=\"" +
                             url("/img/c.png_60x60.jpg") +
                             "\">\n"
                             "<img src='" +
                             url("/img/d.gif") +
                             "'>\n"
                             "<a href=\"" +
                             url("/shop.htm") +
                             "\">店铺</a>\n"
                             "<img src=\"" +
                             url("/img/a.jpg_60x60.jpg") +
                             "\">\n"
                             "<img src=\"" +
                             url("/img/b.jpg_100x100.jpg") +
                             "\">\n"
                             "<img data-zoom=\"" +
                             url("/img/a.jpg_400x400.jpg") +
                             "\">\n"
                             "<img src=\"" +
                             url("/img/missing.jpg") +
                             "\">\n"
                             "<i style=\"background:url(" +
                             url("/img/e.jpg_.webp") +
                             ")\"></i>\n"
                             "</body></html>");
    }

    // Every ".jpg" address once its suffix is gone, in page order; the missing picture is
    // followed by its failure.
    std::vector<std::string> expectedLog() const {
        // a.jpg stands here twice because "_60x60.jpg" and "_400x400.jpg" are both stripped and
        // leave the same address. "_100x100.jpg" is not among the stripped suffixes, so b.jpg
        // keeps it, while e.jpg loses its "_.webp".
        return {url("/img/a.jpg"),
                url("/img/b.jpg_100x100.jpg"),
                url("/img/a.jpg"),
                url("/img/missing.jpg"),
                failureEntry(url("/img/missing.jpg"), "HTTP 404"),
                url("/img/e.jpg")};
    }

    // The page's address without a query. Tests add "?id=9" where the item folder's name needs the
    // number.
    std::string page;
};

TEST_F(MainPicturesTest, SortedNamingNumbersDownloadsOnly) {
    // The first flag turns on the main pictures and the last one sorted naming; the third, off
    // here, stands for the style sheet pictures.
    choose(PictureKinds{true, false, false, true});

    runJob({page + "?id=9"});

    // The item folder's name starts with the id from the query and ends with the page title, here
    // 9 and 女包.
    const std::string folder = "9_岚松集萃_女包/主图及属性图/";
    EXPECT_EQ(namesIn(), (std::vector<std::string>{"9_岚松集萃_女包"}));
    EXPECT_EQ(namesIn("9_岚松集萃_女包"), (std::vector<std::string>{"主图及属性图"}));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    EXPECT_EQ(readNativeFile(inJob(folder + "1.jpg")), pictureBody("/img/a.jpg"));
    EXPECT_EQ(readNativeFile(inJob(folder + "2.jpg")), pictureBody("/img/b.jpg_100x100.jpg"));
    EXPECT_EQ(readNativeFile(inJob(folder + "3.jpg")), pictureBody("/img/a.jpg"));
    // The failed picture left its number to the next one.
    EXPECT_EQ(readNativeFile(inJob(folder + "4.jpg")), pictureBody("/img/e.jpg"));

    EXPECT_EQ(boxLines(recorder.log()), expectedLog());
    // One fetch per address per item: 3.jpg is a copy of the first a.jpg.
    EXPECT_EQ(requestedPaths(),
              (std::vector<std::string>{"/item.htm", "/img/a.jpg", "/img/b.jpg_100x100.jpg",
                                        "/img/missing.jpg", "/img/e.jpg"}));
    // The counter rises before a fetch is known to have worked and is taken back if it fails:
    // missing.jpg shows 4, drops to 3, and e.jpg brings it to 4 again. The copied 3.jpg counts as
    // a new file like the others.
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件"), gbk("新下载：4个文件"),
                                 gbk("新下载：3个文件"), gbk("新下载：4个文件")}));
    EXPECT_EQ(job->tally().newFiles, 4);
    EXPECT_EQ(job->tally().failedDownloads, 1);
    EXPECT_EQ(recorder.status(), gbk("（1/1）全部下载完毕！有1个图片下载失败。"));
}

TEST_F(MainPicturesTest, UnsortedNamingTakesTheLastSegmentAndSkipsWhatIsThere) {
    choose(PictureKinds{true, false, false, false});

    runJob({page + "?id=9"});

    // Neither an item folder nor a main picture folder is made under unsorted naming, so the files
    // of all items in a job share one set of names.
    EXPECT_EQ(namesIn(), (std::vector<std::string>{"a.jpg", "b.jpg_100x100.jpg", "e.jpg"}));
    EXPECT_EQ(readNativeFile(inJob("a.jpg")), pictureBody("/img/a.jpg"));
    EXPECT_EQ(readNativeFile(inJob("b.jpg_100x100.jpg")), pictureBody("/img/b.jpg_100x100.jpg"));
    // The second a.jpg is logged but found on disk: not asked for again.
    EXPECT_EQ(boxLines(recorder.log()), expectedLog());
    EXPECT_EQ(server.requestCount("/img/a.jpg"), 1);
    EXPECT_EQ(server.requestCount("/img/missing.jpg"), 1);
    EXPECT_EQ(server.requestCount("/img/c.png"), 0);
    EXPECT_EQ(server.requestCount("/img/d.gif"), 0);
    // The second a.jpg adds no entry, since a picture found on disk leaves the counter alone.
    // missing.jpg accounts for the step to 3 and back to 2, and e.jpg for the last 3.
    EXPECT_EQ(recorder.counters(),
              (std::vector<Text>{"", gbk("新下载：1个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件"), gbk("新下载：2个文件"),
                                 gbk("新下载：3个文件")}));
    EXPECT_EQ(job->tally().failedDownloads, 1);
}

TEST_F(MainPicturesTest, TheSameItemTwiceIsSavedAgainUnderSortedNaming) {
    choose(PictureKinds{true, false, false, true});

    runJob({page + "?id=9", page + "?id=9"});

    // The files lie in the main picture folder, the existence test looks in the item folder.
    EXPECT_EQ(namesIn("9_岚松集萃_女包/主图及属性图"),
              (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    // Once per item: the item's second a.jpg is a copy of its first.
    EXPECT_EQ(server.requestCount("/img/a.jpg"), 2);
    EXPECT_EQ(server.requestCount("/img/e.jpg"), 2);
    // The tally counts saves, not files on disk: two items with four pictures each give 8, though
    // the second item wrote over the same four names.
    EXPECT_EQ(job->tally().newFiles, 8);
}

TEST_F(MainPicturesTest, AFailedPictureIsTriedAgainByTheNextJob) {
    // Both jobs start in the same minute, so they share one job folder.
    const testing::ClockOverride fixed(clock, DateTime{2014, 3, 5, 8, 7, 9});
    choose(PictureKinds{true, false, false, false});
    runJob({page});
    // A failed fetch must not leave a file behind. The next job skips any name it finds on disk,
    // so even an empty missing.jpg would keep the picture from being tried again.
    ASSERT_FALSE(testing::nativeExists(inJob("missing.jpg")));

    servePicture("/img/missing.jpg");
    runJob({page});

    EXPECT_EQ(readNativeFile(inJob("missing.jpg")), pictureBody("/img/missing.jpg"));
    // The server's counts run on across both jobs: one failed and one good request for
    // missing.jpg, but a single one for the pictures the second job found on disk.
    EXPECT_EQ(server.requestCount("/img/missing.jpg"), 2);
    EXPECT_EQ(server.requestCount("/img/a.jpg"), 1);
    EXPECT_EQ(server.requestCount("/img/e.jpg"), 1);
    // The tally covers the latest job alone, so the first job's failure does not show up in the
    // count or in the status text.
    EXPECT_EQ(job->tally().failedDownloads, 0);
    EXPECT_EQ(recorder.status(), gbk("（1/1）全部下载完毕！"));
}

TEST_F(ItemPageJobTest, NamesThatCannotBeFilesAreLoggedAndCountedAsFailed) {
    servePicture("/img/ok.jpg");
    // The first three addresses contain ".jpg" and so pass as pictures, but their names come out
    // as "..", "." and, after the cut at the backslash, empty. ok.jpg comes last to show that the
    // job carries on after them.
    const std::string page =
        servePage("/item.htm", "<img src=\"" + url("/img/x.jpg/..") + "\"><img src=\"" +
                                   url("/img/y.jpg/.") + "\"><img src=\"" + url("/img/z.jpg\\") +
                                   "\"><img src=\"" + url("/img/ok.jpg") + "\">");
    choose(PictureKinds{true, false, false, false});

    runJob({page});

    const std::string noName = "地址中没有可用的文件名";
    EXPECT_EQ(
        boxLines(recorder.log()),
        (std::vector<std::string>{url("/img/x.jpg/.."), failureEntry(url("/img/x.jpg/.."), noName),
                                  url("/img/y.jpg/."), failureEntry(url("/img/y.jpg/."), noName),
                                  url("/img/z.jpg\\"), failureEntry(url("/img/z.jpg\\"), noName),
                                  url("/img/ok.jpg")}));
    // An unusable name is refused before the fetch, so the server never sees those three
    // addresses.
    EXPECT_EQ(requestedPaths(), (std::vector<std::string>{"/item.htm", "/img/ok.jpg"}));
    EXPECT_EQ(namesIn(), (std::vector<std::string>{"ok.jpg"}));
    EXPECT_EQ(job->tally().failedDownloads, 3);
    EXPECT_EQ(recorder.status(), gbk("（1/1）全部下载完毕！有3个图片下载失败。"));
}

}  // namespace
}  // namespace lansong
