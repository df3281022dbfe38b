#include "harvest/package_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dispatch/job.h"
#include "foundation/bytes.h"
#include "foundation/files.h"
#include "harvest/item_page_state.h"
#include "package/package_file.h"
#include "package/package_pictures.h"
#include "package/package_test_bed.h"

#ifndef LANSONG_PACKAGE_TEST_DATA
#error "LANSONG_PACKAGE_TEST_DATA names the folder of the expected package files"
#endif

namespace lansong {
namespace {

using testing::gbk;
using testing::nativeExists;
using testing::PackageTestBed;
using testing::readCsvWithPython;
using testing::readNativeFile;

using Rows = std::vector<std::vector<std::string>>;

// A Taobao item page of the "descUrl" kind with every column's marker, in GBK.
const std::string kItemPage = R"(<html><head>
<title>春季新款(连衣裙)...-淘宝网</title>
<meta name="microscope-data" content="pageId=1;shopId=57301234;userid=99;" />
</head><body>
<div class="shop-name" data-nick="%E5%B0%8F%E6%98%8E"><a href="#">shop</a></div>
<p class="tb-subtitle"> 买一 送一	包邮 </p>
<div class="tb-price"><span class="tb-rmb-num">&yen;38.00 - 58.00</span></div>
<a class="tb-cat" href="//list.taobao.com/itemlist/default.htm?cat=16%5f50010850&viewIndex=1">cat</a>
<input type="hidden" name="region" value="黑龙江哈尔滨" />
<ul id="J_UlThumb"><li class="tb-selected"><img src="@SERVER@/img/T1main1.jpg_60x60q90.jpg" /></li>
<li><img src="@SERVER@/img/T1main2.jpg_60x60q90.jpg" /></li></ul>
<ul class="J_TSaleProp">
<li data-value="1627207:28341" title="红色"><a style="background:url(@SERVER@/img/T1red.jpg_30x30.jpg) center"><span>红色</span></a></li>
<li data-value="1627207:28342"><a href="#"><span>蓝色</span></a></li></ul>
<script>Hub.config.set('sku', {skuMap":{";1627207:28341;":{"price":"38.00","stock":"5"},";1627207:28342;":{"price":"58.00","stock":"7"}}, sellerUrl:"http://shop"});</script>
<ul class="attributes-list"><li>品牌:&nbsp;&#21346;&#26494;</li><li>型号:&nbsp;LS-01</li></ul>
<script>var g_config = {"descUrl":"@SERVER@/desc/1.js"};</script>
</body></html>)";

const std::string kDescription =
    R"(var desc='<p>你好,欢迎光临<a href="@SERVER@/shop" target="_blank">店铺</a><img alt="" src="@SERVER@/desc/d1.jpg" /></p>';)";

const std::string kItemLine = "/item.htm?spm=a1z10&id=520123&ns=1";

std::string expectedFile(const std::string& name) {
    return readNativeFile(std::string(LANSONG_PACKAGE_TEST_DATA) + "/" + name);
}

std::string gbkText(const std::string& utf8) {
    return gbk(utf8);
}

class PackageExportTest : public ::testing::Test {
protected:
    PackageExportTest() {
        serveItem("/item.htm", kItemPage);
        bed.fixtures.serve("/desc/1.js", bed.withServer(gbkText(kDescription)));
        for (const char* picture :
             {"/img/T1main1.jpg", "/img/T1main2.jpg", "/img/T1red.jpg", "/desc/d1.jpg"}) {
            bed.fixtures.serve(picture, std::string("picture ") + picture, "image/jpeg");
        }
    }

    void serveItem(const std::string& path, const std::string& utf8Page) {
        bed.fixtures.serve(path, bed.withServer(gbkText(utf8Page)));
    }

    enum class Kind { separate, combined };
    void choose(Kind kind) { bed.options.separatePackage = kind == Kind::separate; }

    std::string combinedFile() const { return bed.inJob("岚松集萃CSV复合数据包.csv"); }
    std::string separateFile() const { return bed.inJob("岚松集萃CSV独立数据包.csv"); }

    PackageTestBed bed;
};

TEST_F(PackageExportTest, ASeparatePackageIsTheExpectedFileByteForByte) {
    choose(Kind::separate);
    bed.runItem(bed.server() + kItemLine);
    EXPECT_EQ(readNativeFile(separateFile()), bed.withServer(expectedFile("separate_package.csv")));
    EXPECT_FALSE(nativeExists(combinedFile()));
    const Rows rows = readCsvWithPython(separateFile());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].size(), 58u);
}

TEST_F(PackageExportTest, APackageFileThatCanNotBeWrittenIsCountedAsFailed) {
    // A folder stands where each package file would go, so the rename into place fails.
    for (const Kind choice : {Kind::separate, Kind::combined}) {
        choose(choice);
        const std::string target = choice == Kind::separate ? separateFile() : combinedFile();
        ASSERT_TRUE(testing::makeNativeFolder(target));
        const int before = bed.tally.failedDownloads;
        bed.recorder.clear();
        bed.runItem(bed.server() + kItemLine);
        EXPECT_EQ(bed.tally.failedDownloads, before + 1);
        // Named as the system writes the path, after the description picture's address.
        const Text log = bed.recorder.log();
        const Text failure = gbk("【失败】" + target + "：无法写入文件\r\n");
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), failure.size())), failure) << log;
    }
}

TEST_F(PackageExportTest, TheTbiFilesHoldThePicturesUnderTheirDigestNames) {
    choose(Kind::separate);
    bed.runItem(bed.server() + kItemLine);
    const std::string folder = bed.inJob("岚松集萃CSV独立数据包/");
    const std::pair<const char*, const char*> files[] = {
        {"032f8e90fbd7db339469826f2e7b38de.tbi", "picture /img/T1main1.jpg"},
        {"060a64a231ff5a16e77237871d7c65ed.tbi", "picture /img/T1main2.jpg"},
        {"F2D48232EE7BD4A527D3C27944E9D069.tbi", "picture /img/T1red.jpg"},
    };
    for (const auto& [name, content] : files) EXPECT_EQ(readNativeFile(folder + name), content);
    EXPECT_EQ(testing::listNativeFolder(folder).size(), 3u);

    // A second export of the item finds them and fetches none again.
    bed.runItem(bed.server() + kItemLine);
    EXPECT_EQ(bed.fixtures.requestCount("/img/T1main1.jpg"), 1);
    EXPECT_EQ(bed.fixtures.requestCount("/img/T1red.jpg"), 1);
}

TEST_F(PackageExportTest, TheCombinedPackageHoldsTheJobsRecordsNewestFirst) {
    for (const char* id : {"2", "3"}) {
        std::string page = kItemPage;
        page.replace(page.find("春季新款"), std::string("春季新款").size(),
                     std::string("新款") + id);
        serveItem(std::string("/item") + id + ".htm", page);
    }
    std::vector<std::string> files;
    for (const char* path : {"/item.htm?id=1", "/item2.htm?id=2", "/item3.htm?id=3"}) {
        bed.runItem(bed.server() + path);
        files.push_back(readNativeFile(combinedFile()));
    }
    const Bytes headerBytes = packageFileContent("");
    const std::string header(headerBytes.begin(), headerBytes.end());
    // Each write is the whole file: the header, then every record so far followed by CR LF.
    ASSERT_EQ(files[0].rfind(header, 0), 0u);
    const std::string first = files[0].substr(header.size());
    ASSERT_EQ(files[1].rfind(header, 0), 0u);
    ASSERT_GT(files[1].size(), header.size() + first.size());
    const std::string second =
        files[1].substr(header.size(), files[1].size() - header.size() - first.size());
    EXPECT_EQ(files[1], header + second + first);
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
    EXPECT_EQ(second.substr(second.size() - 2), "\r\n");
    EXPECT_EQ(files[2].substr(files[2].size() - second.size() - first.size()), second + first);

    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], std::vector<std::string>{"version 1.00"});
    EXPECT_EQ(rows[1].size(), 58u);
    EXPECT_EQ(rows[2].size(), 58u);
    EXPECT_EQ(rows[3].at(0), gbk("新款3(连衣裙\""));
    EXPECT_EQ(rows[4].at(0), gbk("新款2(连衣裙\""));
    EXPECT_EQ(rows[5].at(0), gbk("春季新款(连衣裙\""));
    EXPECT_EQ(bed.combinedPackage.recordsText(), files[2].substr(header.size()));
}

// What a standard reader gets back is what the columns hold, including the values that the
// record's own quoting must protect.
TEST_F(PackageExportTest, AStandardCsvReaderReadsTheValuesBack) {
    bed.runItem(bed.server() + kItemLine);
    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].at(0), "title");
    EXPECT_EQ(rows[2].at(0), gbk("宝贝名称"));
    const std::vector<std::string>& record = rows[3];
    ASSERT_EQ(record.size(), 58u);
    EXPECT_EQ(record[0], gbk("春季新款(连衣裙\""));
    EXPECT_EQ(record[4], gbk("黑龙江"));
    EXPECT_EQ(record[5], gbk("哈尔滨"));
    EXPECT_EQ(record[7], "38.00");
    EXPECT_EQ(record[20],
              bed.withServer(
                  gbk("<p>你好,欢迎光临店铺<img alt=\"\" src=\"@SERVER@/desc/d1.jpg\" /></p>")));
    EXPECT_EQ(record[30], "58.00:\"7\"::1627207:28342;38.00:\"5\"::1627207:28341;");
    EXPECT_EQ(record[39], gbk("小明"));
    EXPECT_EQ(record[57], gbk("买一送一包邮"));
}

TEST_F(PackageExportTest, CommasQuotesAndLineBreaksInAnyColumnStayInTheirField) {
    bed.options.sortedSaving = true;
    std::string page = kItemPage;
    page.replace(page.find("%E5%B0%8F%E6%98%8E"), 18, "a,b\"c");  // a bare column
    page.replace(page.find("50010850"), 8, "500,\r\n10");         // another one
    page.replace(page.find("LS-01"), 5, "L\"\"S,1");              // quoted ones
    page.replace(page.find("</title>"), 0, "|||x");
    serveItem("/comma.htm", page);
    bed.runItem(bed.server() + "/comma.htm?id=7,8");

    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string>& record = rows[3];
    ASSERT_EQ(record.size(), 58u);
    EXPECT_EQ(record[0], gbk("春季新款(连衣裙\"|||x"));
    EXPECT_EQ(record[1], "500,\r\n10");
    EXPECT_EQ(record[32], gbk("卢松;型号;L\"\"S,1;"));
    EXPECT_EQ(record[33], "L\"\"S,1");
    EXPECT_EQ(record[36], "7,8");
    EXPECT_EQ(record[39], "a,b");  // the nick ends at the page's double quote
    EXPECT_EQ(record[40], "1");
}

TEST_F(PackageExportTest, StatusTextsOfAnExport) {
    bed.recorder.clear();
    bed.runItem(bed.server() + kItemLine);
    const std::vector<Text> expected = {
        gbk("（1/1）正在分析并下载中，请稍等……"),
        gbk("（1/1）正在下载宝贝描述中……"),
        gbk("（1/1）正在导出CSV数据包中……"),
        gbk("（1/1）正在删除CSV数据包中的超链接，很快就可以完成了。"),
        gbk("（1/1）正在分析CSV数据包的主图及属性图中……"),
    };
    EXPECT_EQ(bed.recorder.statuses(), expected);
}

TEST_F(PackageExportTest, WithoutLinkStrippingTheDescriptionKeepsItsLinks) {
    bed.options.stripLinks = false;
    bed.recorder.clear();
    bed.runItem(bed.server() + kItemLine);
    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[3].at(20).find("<a href="), std::string::npos);
    for (const Text& status : bed.recorder.statuses()) {
        EXPECT_EQ(status.find(gbk("超链接")), Text::npos);
    }
}

TEST_F(PackageExportTest, ALadderPricePageGivesNoRecordAndNoExportStatus) {
    std::string page = kItemPage;
    page.replace(page.find("<div class=\"tb-price\">"), 0, "<div class=\"price-title ladder-1\">");
    serveItem("/ladder.htm", page);
    bed.recorder.clear();
    bed.runItem(bed.server() + "/ladder.htm?id=1");
    EXPECT_TRUE(nativeExists(bed.inJob("岚松集萃CSV复合数据包")));  // made by the head
    EXPECT_FALSE(nativeExists(combinedFile()));
    EXPECT_EQ(bed.recorder.statuses().back(), gbk("（1/1）正在下载宝贝描述中……"));
    EXPECT_EQ(bed.fixtures.requestCount("/img/T1main1.jpg"), 0);
}

TEST_F(PackageExportTest, AnAddressWithoutIdOrTheDetailHostShowsTheStatusButWritesNothing) {
    serveItem("/offer/1.html", kItemPage);
    bed.recorder.clear();
    bed.runItem(bed.server() + "/offer/1.html");
    EXPECT_EQ(bed.recorder.statuses().back(), gbk("（1/1）正在导出CSV数据包中……"));
    EXPECT_FALSE(nativeExists(combinedFile()));
    EXPECT_TRUE(bed.combinedPackage.empty());
}

TEST_F(PackageExportTest, A1688DetailAddressExportsWithThe1688Rules) {
    serveItem("/detail.1688.com/offer/1.html", kItemPage);
    bed.runItem(bed.server() + "/detail.1688.com/offer/1.html");
    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::string>& record = rows[3];
    ASSERT_EQ(record.size(), 58u);
    EXPECT_EQ(record[30], "");                    // sales combinations
    EXPECT_EQ(record[32], "");                    // brand and model
    EXPECT_EQ(record[33], "LS-01");               // the model column stays
    EXPECT_EQ(record[36], "");                    // no item number
    EXPECT_EQ(record[39], "%E5%B0%8F%E6%98%8E");  // the nick as the page writes it
}

TEST_F(PackageExportTest, AnItemWithoutDescriptionExportsAnEmptyOne) {
    std::string page = kItemPage;
    page.replace(page.find("\"descUrl\""), 9, "\"noDesc\"");
    serveItem("/nodesc.htm", page);
    bed.runItem(bed.server() + "/nodesc.htm?id=1");
    const Rows rows = readCsvWithPython(combinedFile());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].at(20), "");
}

TEST_F(PackageExportTest, NoExportWhileTheOptionIsOff) {
    bed.options.package = false;
    bed.runItem(bed.server() + kItemLine);
    EXPECT_FALSE(nativeExists(combinedFile()));
    EXPECT_FALSE(nativeExists(bed.inJob("岚松集萃CSV复合数据包")));
    EXPECT_EQ(bed.fixtures.requestCount("/img/T1red.jpg"), 0);
}

// Under sorted saving the separate package goes into the item's folder, with the item number.
TEST_F(PackageExportTest, SortedSavingPutsTheSeparatePackageInTheItemFolder) {
    bed.options.sortedSaving = true;
    choose(Kind::separate);
    bed.runItem(bed.server() + kItemLine);
    const std::string itemFolder = bed.inJob("520123_岚松集萃_春季新款(连衣裙\"/");
    const Rows rows = readCsvWithPython(itemFolder + "岚松集萃CSV独立数据包.csv");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].at(36), "520123");
    EXPECT_EQ(testing::listNativeFolder(itemFolder + "岚松集萃CSV独立数据包").size(), 3u);
}

// Two jobs of one run, started at the same minute so that they share a job folder: the second
// job's combined package holds its own item only.
TEST_F(PackageExportTest, EachJobsCombinedPackageHoldsOnlyItsOwnItems) {
    for (int run = 1; run <= 2; ++run) {
        Job job(JobSetup{{bed.server() + kItemLine}, bed.temp.text(), JobOptions{}}, bed.http,
                bed.clock);
        ASSERT_TRUE(job.begin());
        job.run();
    }
    const Rows rows =
        readCsvWithPython(bed.temp.native("20143587共淘图1个地址/岚松集萃CSV复合数据包.csv"));
    EXPECT_EQ(rows.size(), 4u);
}

class StorePackagePictureTest : public ::testing::Test {
protected:
    StorePackagePictureTest() {
        state.packageFolder = bed.jobFolder();
        bed.fixtures.serve("/p/a.jpg", std::string("\x89PNG\0body", 9), "image/png");
    }

    std::string tbi(const Text& name) { return bed.inJob(name + ".tbi"); }

    PackageTestBed bed;
    ItemPageState state;
};

TEST_F(StorePackagePictureTest, FetchedOnceIntoADigestNamedFileHoldingTheBodyExactly) {
    const Text name = pictureDigestName("/p/a.jpg");
    storePackagePicture(bed.line, state, bed.server() + "/p/a.jpg", name);
    EXPECT_EQ(readNativeFile(tbi(name)), std::string("\x89PNG\0body", 9));
    EXPECT_EQ(state.newDownloadCount, 1);
    EXPECT_EQ(bed.recorder.counter(), gbk("新下载：1个文件"));

    // A second address with the same last segment finds the file and fetches nothing.
    storePackagePicture(bed.line, state, bed.server() + "/other/a.jpg", name);
    EXPECT_EQ(bed.fixtures.requestCount("/p/a.jpg"), 1);
    EXPECT_EQ(bed.fixtures.requestCount("/other/a.jpg"), 0);
    EXPECT_EQ(state.newDownloadCount, 1);
    EXPECT_EQ(bed.tally.newFiles, 1);
}

TEST_F(StorePackagePictureTest, AFailedFetchLeavesNoFileIsCountedAsFailedAndIsTriedAgain) {
    const Text name = pictureDigestName("/missing.jpg");
    storePackagePicture(bed.line, state, bed.server() + "/missing.jpg", name);
    EXPECT_FALSE(testing::nativeExists(tbi(name)));
    EXPECT_EQ(state.newDownloadCount, 0);
    EXPECT_EQ(bed.tally.failedDownloads, 1);
    storePackagePicture(bed.line, state, bed.server() + "/missing.jpg", name);
    EXPECT_EQ(bed.fixtures.requestCount("/missing.jpg"), 2);
}

struct FolderCase {
    bool exporting;
    bool separate;
    bool sorted;
    const char* folder;  // under the job folder, as the logic writes it; "" is the job folder
    const char* made;    // the native folder made under the job folder; "" for none
};

TEST(ChoosePackageFolderTest, ByTheChoiceAndTheOption) {
    const FolderCase cases[] = {
        {true, false, false, "岚松集萃CSV复合数据包\\", "岚松集萃CSV复合数据包"},
        {true, false, true, "岚松集萃CSV复合数据包\\", "岚松集萃CSV复合数据包"},
        {true, true, false, "岚松集萃CSV独立数据包\\", "岚松集萃CSV独立数据包"},
        {true, true, true, "item\\岚松集萃CSV独立数据包\\", "item/岚松集萃CSV独立数据包"},
        {false, false, true, "", ""},
        {false, true, true, "", ""},
    };
    for (const FolderCase& c : cases) {
        PackageTestBed bed;
        bed.options.package = c.exporting;
        bed.options.separatePackage = c.separate;
        ItemPageState state;
        state.jobFolder = bed.jobFolder();
        state.itemFolderName = c.sorted ? "item" : "";
        state.itemFolder = state.jobFolder + (c.sorted ? "item\\" : "");
        choosePackageFolder(bed.line, state);
        EXPECT_EQ(state.packageFolder, bed.jobFolder() + gbk(c.folder)) << c.folder;
        const bool made = std::string(c.made).size() > 0;
        if (made) {
            EXPECT_TRUE(nativeExists(bed.inJob(c.made))) << c.made;
        }
        EXPECT_EQ(testing::listNativeFolder(bed.inJob("")).size(), made ? 1u : 0u) << c.folder;
    }
}

}  // namespace
}  // namespace lansong
