// Item pages as the sites serve them today, each read by its shape into the tree a shop owner
// expects: the fixtures beside this file are UTF-8 pages whose item data is one object of a
// script, with protocol-relative, sized and escaped addresses.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "harvest/item_page_fixture.h"
#include "harvest/offline_description.h"
#include "package/package_file.h"
#include "sites/page_shape.h"
#include "sites/site_fixtures.h"
#include "support/failure_entry.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::failureEntry;
using testing::readNativeFile;
using testing::utf8;

using Tree = std::map<std::string, std::string>;

// Every file below `root` by relative path with its bytes, folders as "<dir>"; the job's record
// and the package files aside (the package has its own suite).
Tree treeOf(const std::string& root) {
    Tree tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (testing::isJobRecord(entry.path())) continue;
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        tree[relative] = entry.is_regular_file() ? readNativeFile(entry.path()) : "<dir>";
    }
    return tree;
}

const std::string kTaobaoItem = "738001_岚松集萃_夏季新款连衣裙 2024 夏/";

class TodaysPagesTest : public testing::SitePageJobTest {
protected:
    // The video answers with a redirect, as the video hosts do.
    void serveVideo(const std::string& path, const std::string& target) {
        server.redirect(path, target);
        server.serve(target, "VIDEO " + target, "video/mp4");
    }

    void serveTaobao() {
        serveTaobaoItem();
        serveVideo("/video/3001.mp4", "/cdn/3001.mp4");
    }
    void serveAlibaba(const std::string& page) {
        serveFixture("/offer/628001.html", page);
        serveFixture("/offer_desc/628001.html", "alibaba/offer_details.js",
                     "application/javascript; charset=utf-8");
        servePictures(
            {"/img/ibank/O1.jpg", "/img/ibank/O2.jpg", "/img/ibank/D1.jpg", "/img/ibank/D2.jpg"});
        serveVideo("/video/v.mp4", "/cdn/v.mp4");
    }

    std::string picture(const std::string& path) const { return pictureBody(path); }

    static Tree taobaoTree(const std::string& description) {
        const std::string& item = kTaobaoItem;
        return {
            {item.substr(0, item.size() - 1), "<dir>"},
            {item + "主图及属性图", "<dir>"},
            {item + "主图及属性图/1.jpg", pictureBody("/img/O1CN01a_!!0-item_pic.jpg")},
            {item + "主图及属性图/2.jpg", pictureBody("/img/O1CN01b_!!1.jpg")},
            {item + "主图及属性图/3.png", pictureBody("/img/O1CN01c.png")},
            // Two values named 红色: each takes its property's name.
            {item + "主图及属性图/颜色分类-红色.jpg", pictureBody("/img/O1CN01r_!!1.jpg")},
            {item + "主图及属性图/黑色.jpg", pictureBody("/img/O1CN01k_!!1.jpg")},
            {item + "主图及属性图/套餐-红色.jpg", pictureBody("/img/O1CN01t.jpg")},
            {item + "主图视频.mp4", "VIDEO /cdn/3001.mp4"},
            {item + "宝贝描述", "<dir>"},
            {item + "宝贝描述/A0.jpg", pictureBody("/desc/d1.jpg")},
            {item + "宝贝描述/A1.png", pictureBody("/desc/d3.png")},
            {item + "宝贝描述/A2.jpg", pictureBody("/desc/d2.jpg")},
            {item + "宝贝描述/详情.html", description},
            {item + "其他图片", "<dir>"},
            {item + "其他图片/1.jpg", pictureBody("/img/bg.jpg")},
        };
    }
};

TEST_F(TodaysPagesTest, ATaobaoPageOfTodayGivesTheItemsWholeTree) {
    serveTaobao();
    const std::string page = url("/item.htm?id=738001");

    runJob({page});

    const Tree tree = treeOf(jobFolder());
    const std::string offline = tree.count(kTaobaoItem + "宝贝描述/详情.html") > 0
                                    ? tree.at(kTaobaoItem + "宝贝描述/详情.html")
                                    : std::string();
    EXPECT_EQ(tree, taobaoTree(offline));
    // The offline description is the document in GBK, its pictures at their saved files, the lazy
    // one's placeholder given way to it.
    EXPECT_NE(offline.find(textOfUtf8("面料说明")), std::string::npos);
    EXPECT_EQ(offline.find("spaceball.gif"), std::string::npos) << offline;
    EXPECT_EQ(offline.find("/desc/d"), std::string::npos) << offline;
    EXPECT_NE(offline.find("A0.jpg"), std::string::npos);
    EXPECT_EQ(job->tally().newFiles, 11);
    EXPECT_EQ(job->tally().failedLines, 0);
    EXPECT_EQ(job->tally().failedDownloads, 0);
    // Each original once, the video after the property pictures.
    EXPECT_EQ(server.requestCount("/img/O1CN01a_!!0-item_pic.jpg"), 1);
    EXPECT_EQ(server.requestCount("/img/spaceball.gif"), 0);
    EXPECT_EQ(server.requestCount("/img/poster.jpg"), 0);
}

TEST_F(TodaysPagesTest, OneAtATimeAndManyAtOnceLeaveTheSameTree) {
    serveTaobao();
    serveAlibaba("alibaba/offer.html");
    const std::vector<std::string> lines = {url("/item.htm?id=738001"), url("/offer/628001.html")};
    // The offline descriptions name their pictures by the folder they are in.
    const auto treeBelow = [this](const std::string& save) {
        Tree tree = treeOf(jobFolder());
        for (auto& [path, bytes] : tree) {
            for (std::size_t at = bytes.find(save); at != std::string::npos; at = bytes.find(save))
                bytes.replace(at, save.size(), "SAVE");
        }
        return tree;
    };
    parallel = 1;
    runJob(lines);
    const Tree one = treeBelow(temp.path());
    const std::vector<Text> statuses = recorder.statuses();

    testing::TempFolder second;
    saveFolder = second.text();
    parallel = 16;
    runJob(lines);

    EXPECT_EQ(treeBelow(second.path()), one);
    EXPECT_EQ(recorder.statuses(), statuses);
    EXPECT_EQ(job->tally().newFiles, 11 + 5);
}

TEST_F(TodaysPagesTest, AnOfferOf1688InEitherDataObjectGivesItsTree) {
    for (const char* page : {"alibaba/offer.html", "alibaba/init_data.html"}) {
        SCOPED_TRACE(page);
        testing::TempFolder save;
        saveFolder = save.text();
        serveAlibaba(page);

        runJob({url("/offer/628001.html")});

        // The data names the offer, so the folder is not named by the clock.
        const std::string item = "628001_岚松集萃_加厚保温杯 男女/";
        const Tree tree = treeOf(jobFolder());
        const std::string offline = tree.count(item + "宝贝描述/详情.html") > 0
                                        ? tree.at(item + "宝贝描述/详情.html")
                                        : std::string();
        const Tree expected = {
            {item.substr(0, item.size() - 1), "<dir>"},
            {item + "主图及属性图", "<dir>"},
            {item + "主图及属性图/1.jpg", picture("/img/ibank/O1.jpg")},
            {item + "主图及属性图/2.jpg", picture("/img/ibank/O2.jpg")},
            {item + "主图视频.mp4", "VIDEO /cdn/v.mp4"},
            {item + "宝贝描述", "<dir>"},
            {item + "宝贝描述/A0.jpg", picture("/img/ibank/D1.jpg")},
            {item + "宝贝描述/A1.jpg", picture("/img/ibank/D2.jpg")},
            {item + "宝贝描述/详情.html", offline},
            {item + "其他图片", "<dir>"},
        };
        EXPECT_EQ(tree, expected);
        // The description is the script's content, its escapes read.
        EXPECT_NE(offline.find(textOfUtf8("<p>说明</p>")), std::string::npos) << offline;
        EXPECT_EQ(offline.find("offer_details"), std::string::npos);
        EXPECT_EQ(job->tally().failedDownloads, 0);
    }
}

TEST_F(TodaysPagesTest, WithoutSortedSavingEveryFileGoesIntoTheJobFolderByItsLastSegment) {
    serveTaobao();
    choose(testing::PictureKinds{true, true, false, false});

    runJob({url("/item.htm?id=738001")});

    EXPECT_EQ(namesIn(),
              (std::vector<std::string>{"3001.mp4", "O1CN01a_!!0-item_pic.jpg", "O1CN01b_!!1.jpg",
                                        "O1CN01c.png", "O1CN01k_!!1.jpg", "O1CN01r_!!1.jpg",
                                        "O1CN01t.jpg", "d1.jpg", "d2.jpg", "d3.png"}));
}

TEST_F(TodaysPagesTest, TheVideoComesWithTheMainPicturesUnlessItIsLeftOut) {
    serveTaobao();
    choose(testing::PictureKinds{true, false, false, true});
    options.video = false;
    runJob({url("/item.htm?id=738001")});
    EXPECT_FALSE(testing::nativeExists(inJob(kTaobaoItem + "主图视频.mp4")));
    EXPECT_EQ(server.requestCount("/video/3001.mp4"), 0);

    testing::TempFolder second;
    saveFolder = second.text();
    options.video = true;
    choose(testing::PictureKinds{false, true, false, true});
    runJob({url("/item.htm?id=738001")});
    EXPECT_FALSE(testing::nativeExists(inJob(kTaobaoItem + "主图视频.mp4")));
    EXPECT_EQ(server.requestCount("/video/3001.mp4"), 0);
}

// A video is written as it arrives: the job's memory does not grow with it.
TEST_F(TodaysPagesTest, AVideoIsStreamedToItsFile) {
    serveTaobao();
    constexpr std::size_t kVideoBytes = std::size_t{64} << 20;
    server.handle("/cdn/3001.mp4", [](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(
            kVideoBytes, "video/mp4",
            [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // One buffer for every piece: the test measures the job, not the server.
                static const std::string piece(std::size_t{1} << 16, 'v');
                static_cast<void>(offset);
                sink.write(piece.data(), std::min(length, piece.size()));
                return true;
            });
    });
    choose(testing::PictureKinds{true, false, false, true});
    rusage before{};
    getrusage(RUSAGE_SELF, &before);

    runJob({url("/item.htm?id=738001")});

    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(std::filesystem::file_size(inJob(kTaobaoItem + "主图视频.mp4")), kVideoBytes);
    // The peak may only grow by a fraction of the video (ru_maxrss is in KiB).
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 24L << 10);
}

// The same page of the old shape, served in UTF-8: its title names the folder whole.
TEST_F(TodaysPagesTest, AnOldShapePageInUtf8NamesItsFolderAfterItsTitle) {
    struct Case {
        const char* what;
        const char* contentType;
    };
    const Case cases[] = {
        {"declared by the answer", "text/html; charset=utf-8"},
        {"declared by its meta", "text/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempFolder save;
        saveFolder = save.text();
        serveFixture("/old.htm", "classic/utf8_item.html", c.contentType);
        server.serve("/desc/c1", "var desc='<p>" + textOfUtf8("说明") + "</p>';",
                     "text/html; charset=gbk");
        servePicture("/img/m1.jpg");
        options.package = true;

        runJob({url("/old.htm?id=5")});

        EXPECT_EQ(namesIn(),
                  (std::vector<std::string>{"5_岚松集萃_新款连衣裙女夏", "岚松集萃CSV复合数据包",
                                            "岚松集萃CSV复合数据包.csv"}));
        EXPECT_EQ(readNativeFile(inJob("5_岚松集萃_新款连衣裙女夏/主图及属性图/1.jpg")),
                  picture("/img/m1.jpg"));
        EXPECT_EQ(readNativeFile(inJob("5_岚松集萃_新款连衣裙女夏/宝贝描述/详情.html")),
                  offlineDescriptionHead() + "<p>" + textOfUtf8("说明") + "</p>");
        // The record's title is the page's, in GBK as every record.
        const std::string package = readNativeFile(inJob(utf8(combinedPackageFileName())));
        EXPECT_NE(package.find("\r\n\"" + textOfUtf8("新款连衣裙女夏") + "\","), std::string::npos)
            << package;
    }
}

// A page whose pictures no shape reads is a failed line, kept hidden for the user to send in.
TEST_F(TodaysPagesTest, APageOfAShapeThisVersionDoesNotKnowIsAFailedLineAndIsKept) {
    serveFixture("/new.htm", "unknown_item.html");
    servePicture("/img/n1.jpg");
    options.package = true;

    runJob({url("/new.htm?id=9")});

    const Tree tree = treeOf(jobFolder());
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree.begin()->first, ".lansong-page-1.html");
    EXPECT_NE(tree.begin()->second.find("__NEXT_ITEM_STATE__"), std::string::npos);
    EXPECT_NE(tree.begin()->second.find("新款连衣裙"), std::string::npos);  // as it came: UTF-8
    EXPECT_EQ(job->tally().failedLines, 1);
    EXPECT_EQ(server.requestCount("/img/n1.jpg"), 0);
    EXPECT_EQ(
        recorder.log(),
        failureEntry(url("/new.htm?id=9"), "没有找到图片：本版本不认识这种页面的写法") + "\r\n");
}

// The shapes, tried in order: each page goes to the one that knows it.
TEST(PageShapesTest, EachPageIsReadByTheShapeThatHoldsIt) {
    const struct {
        std::string page;
        std::string shape;
    } cases[] = {
        {"<script>window.__ICE_APP_CONTEXT__={\"loaderData\":{\"home\":{\"data\":{\"res\":"
         "{\"item\":{\"itemId\":\"1\"}}}}}};</script>",
         "taobao"},
        // The object without an item (a page of the same framework that is no item page).
        {"<script>window.__ICE_APP_CONTEXT__={\"loaderData\":{}};</script><title>x</title>",
         "classic"},
        {"<script>window.context={\"result\":{\"data\":{\"productTitle\":{\"fields\":"
         "{\"title\":\"t\"}}}}};</script>",
         "alibaba"},
        {"<script>window.__INIT_DATA__={\"data\":{\"gallery\":{\"fields\":{\"offerImgList\":"
         "[\"//x/a.jpg\"]}}}};</script>",
         "alibaba"},
        {"<title>t</title><img src=\"http://x/a.jpg\">", "classic"},
        {"", "classic"},
    };
    for (const auto& c : cases) {
        Text page = c.page;
        const Text address = "http://x/item.htm?id=1";
        const PagePlan plan = readItemPage(page, PageReading{address, true, false});
        ASSERT_NE(plan.shape, nullptr) << c.page;
        EXPECT_EQ(plan.shape->name(), c.shape) << c.page;
    }
}

}  // namespace
}  // namespace lansong
