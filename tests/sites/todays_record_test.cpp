// The data package record of today's pages, column by column, from the item's data: a Taobao
// item with properties (some with pictures) and sales combinations, a Tmall item with a price
// range and no combinations, a 1688 offer. Read back by Python's csv module, and by LibreOffice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "harvest/item_page_fixture.h"
#include "package/package_file.h"
#include "package/package_pictures.h"
#include "package/package_test_bed.h"
#include "sites/site_fixtures.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::readNativeFile;
using testing::utf8;

using Row = std::vector<std::string>;

// What every record holds in the columns no page fills, and "" in those a test gives.
Row fixedColumns() {
    Row row(58);
    const std::map<int, std::string> fixed = {
        {7, "1"},   {9, "0"},    {10, "1000"}, {11, "7"},  {12, "2"},     {13, "0.1"},
        {14, "0"},  {15, "0.1"}, {16, "0"},    {17, "0"},  {18, "1"},     {19, "1"},
        {23, "0"},  {24, "0"},   {26, "200"},  {28, "0"},  {32, "20000"}, {36, "0"},
        {38, "0"},  {39, "2"},   {41, "1"},    {42, "20"}, {43, "248"},   {46, "0"},
        {47, "-1"}, {49, "2"},   {52, "1"},    {56, ";"},  {57, "1"},
    };
    for (const auto& [column, value] : fixed) row[static_cast<std::size_t>(column - 1)] = value;
    return row;
}

Row recordWith(const std::map<int, std::string>& columns) {
    Row row = fixedColumns();
    for (const auto& [column, value] : columns) row[static_cast<std::size_t>(column - 1)] = value;
    return row;
}

std::string digest(const std::string& address) {
    return pictureDigestName(address);
}

class TodaysRecordTest : public testing::SitePageJobTest {
protected:
    TodaysRecordTest() { options.package = true; }

    std::string http(const std::string& path) const { return "http://" + host() + path; }

    void serveItems() {
        serveTaobaoItem();
        servePictures({"/img/T1w.jpg", "/img/T1d.jpg", "/img/ibank/O1.jpg", "/img/ibank/O2.jpg",
                       "/img/ibank/D1.jpg", "/img/ibank/D2.jpg"});
        server.serve("/cdn/v.mp4", "VIDEO", "video/mp4");
        server.redirect("/video/3001.mp4", "/cdn/v.mp4");
        server.redirect("/video/v.mp4", "/cdn/v.mp4");
        serveFixture("/tmall.htm", "taobao/tmall_item.html");
        serveFixture("/desc/640002", "taobao/tmall_description.html");
        serveFixture("/offer/628001.html", "alibaba/offer.html");
        serveFixture("/offer_desc/628001.html", "alibaba/offer_details.js",
                     "application/javascript; charset=utf-8");
    }

    // The job's records by their item number (column 37).
    std::map<std::string, Row> records() const {
        const auto rows = testing::readCsvWithPython(inJob(utf8(combinedPackageFileName())));
        std::map<std::string, Row> byItem;
        for (std::size_t i = 3; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].size(), 58u);
            if (rows[i].size() == 58) byItem[rows[i][36]] = rows[i];
        }
        return byItem;
    }
};

// The columns a test can't know in advance (the times and the description with its saved
// pictures' places) are compared apart.
void expectRecord(Row got, const Row& expected, const std::string& descriptionHolds) {
    ASSERT_EQ(got.size(), 58u);
    EXPECT_NE(got[19].find(testing::kFixedTimestamp), std::string::npos) << got[19];
    EXPECT_EQ(got[24], got[19]);
    EXPECT_NE(got[20].find(descriptionHolds), std::string::npos) << got[20];
    EXPECT_EQ(got[20].find("href"), std::string::npos) << "links are removed: " << got[20];
    got[19] = got[24] = got[20] = "";
    for (std::size_t i = 0; i < 58; ++i) {
        EXPECT_EQ(got[i], expected[i]) << "column " << i + 1;
    }
}

TEST_F(TodaysRecordTest, EachColumnComesFromTheItemsData) {
    serveItems();
    const std::string img = http("/img/");

    runJob({url("/item.htm?id=738001"), url("/tmall.htm?id=640002"), url("/offer/628001.html")});

    const std::map<std::string, Row> byItem = records();
    ASSERT_EQ(byItem.size(), 3u);
    EXPECT_EQ(job->tally().failedDownloads, 0);

    expectRecord(
        byItem.at("738001"),
        recordWith({
            {1, textOfUtf8("夏季新款连衣裙 2024/夏")},
            {2, "50010850"},
            {3, "573"},
            {4, "0"},
            {5, textOfUtf8("浙江")},
            {6, textOfUtf8("杭州")},
            {8, "35.50"},  // the lowest of the combinations
            {22, "122216431:3;20509:28315;20509:28314;1627207:28341;1627207:28320;"},
            {27, "2;2;2;2;2;2;"},
            {29, digest(img + "O1CN01a_!!0-item_pic.jpg") + ":1:0:|;" +
                     digest(img + "O1CN01b_!!1.jpg") + ":1:1:|;" + digest(img + "O1CN01c.png") +
                     ":1:2:|;" + upperText(digest(img + "O1CN01t.jpg")) + ":2:0:122216431:3|;" +
                     upperText(digest(img + "O1CN01k_!!1.jpg")) + ":2:0:1627207:28341|;" +
                     upperText(digest(img + "O1CN01r_!!1.jpg")) + ":2:0:1627207:28320|;"},
            {31, "35.50:7::1627207:28341;20509:28315;38.00:50::1627207:28320;20509:28314;"},
            {33, textOfUtf8("岚松;型号;LS-01;")},
            {34, "LS-01"},
            {35, textOfUtf8("122216431:3:红色;20509:28315:M;20509:28314:S;1627207:28341:黑色;"
                            "1627207:28320:红色;")},
            {37, "738001"},
            {40, textOfUtf8("小店")},
            {58, textOfUtf8("买一送一 包邮")},
        }),
        textOfUtf8("面料说明"));

    expectRecord(byItem.at("640002"),
                 recordWith({
                     {1, textOfUtf8("加绒卫衣男秋冬新款")},
                     {2, "0"},
                     {3, "0"},
                     {4, "0"},
                     {8, "99.00"},  // the item's range at its lower end
                     {22, "20509:28316;20509:28315;"},
                     {27, "1;"},
                     {29, digest(img + "T1w.jpg") + ":1:0:|;"},
                     {33, "Nike;" + textOfUtf8("型号") + ";DQ-01;"},
                     {34, "DQ-01"},
                     {35, "20509:28316:L;20509:28315:M;"},
                     {37, "640002"},
                     {40, textOfUtf8("天猫旗舰店")},
                 }),
                 textOfUtf8("热卖"));

    expectRecord(byItem.at("628001"),
                 recordWith({
                     {1, textOfUtf8("加厚保温杯/男女")},
                     {2, "0"},
                     {3, "0"},
                     {4, "0"},
                     {8, "9.90"},
                     {22, "1:0"},
                     {27, "1;1;"},
                     {29, digest(img + "ibank/O1.jpg") + ":1:0:|;" + digest(img + "ibank/O2.jpg") +
                              ":1:1:|;"},
                     // On 1688 the brand and the combinations stay out; the model's column holds.
                     {34, "BW-500"},
                     {37, "628001"},
                     {40, textOfUtf8("保温杯厂")},
                 }),
                 textOfUtf8("说明"));

    // Each picture of the record beside the package, fetched once for the folder and the record.
    const std::string packageFolder = utf8(combinedPackageFolderName());
    for (const std::string& name :
         {digest(img + "O1CN01a_!!0-item_pic.jpg"), upperText(digest(img + "O1CN01t.jpg")),
          digest(img + "ibank/O2.jpg")}) {
        EXPECT_TRUE(testing::nativeExists(
            inJob(packageFolder.substr(0, packageFolder.size() - 1) + "/" + name + ".tbi")))
            << name;
    }
    EXPECT_EQ(server.requestCount("/img/O1CN01t.jpg"), 1);
    EXPECT_EQ(server.requestCount("/img/ibank/O2.jpg"), 1);
}

// A real reader: LibreOffice Calc takes the package as GBK text and keeps 58 columns a record,
// the Chinese intact (skipped where LibreOffice is not installed).
TEST_F(TodaysRecordTest, LibreOfficeReadsThePackageOfTodaysItems) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    serveItems();
    runJob({url("/item.htm?id=738001"), url("/tmall.htm?id=640002"), url("/offer/628001.html")});
    testing::TempFolder work;
    const std::string csv = work.native("package.csv");
    testing::writeNativeFile(csv, readNativeFile(inJob(utf8(combinedPackageFileName()))));

    // Import as comma-separated GBK, export as UTF-8: the filter names a character set by
    // LibreOffice's number for it (67 GBK, 76 UTF-8).
    const std::string command =
        "cd '" + work.path() + "' && HOME='" + work.path() +
        "' soffice --headless --norestore --infilter='CSV:44,34,67,1' "
        "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir out package.csv"
        " >soffice.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readNativeFile(work.native("soffice.log"));
    const auto rows = testing::readCsvWithPython(work.native("out/package.csv"));
    ASSERT_EQ(rows.size(), 6u);
    std::map<std::string, std::string> titles;
    for (std::size_t i = 3; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].size(), 58u) << i;
        if (rows[i].size() == 58) titles[rows[i][36]] = rows[i][0];
    }
    EXPECT_EQ(titles["738001"], "夏季新款连衣裙 2024/夏");
    EXPECT_EQ(titles["640002"], "加绒卫衣男秋冬新款");
    EXPECT_EQ(titles["628001"], "加厚保温杯/男女");
}

}  // namespace
}  // namespace lansong
