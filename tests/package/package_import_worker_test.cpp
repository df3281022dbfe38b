#include "package/package_import_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/edge_encoding.h"
#include "package/package_test_bed.h"

namespace lansong {
namespace {

using testing::gbk;
using testing::listNativeFolder;
using testing::nativeExists;
using testing::PackageTestBed;
using testing::readNativeFile;
using testing::writeNativeFile;

enum class Order { LittleWithMark, BigWithMark, BigWithoutMark };

// UCS-2 bytes of BMP text (char16_t literals are UCS-2 for these characters).
std::string ucs2(const std::u16string& text, Order order) {
    std::string out;
    const auto put = [&](char16_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        if (order == Order::LittleWithMark) {
            out += low;
            out += high;
        } else {
            out += high;
            out += low;
        }
    };
    if (order != Order::BigWithoutMark) put(0xFEFF);
    for (const char16_t unit : text) put(unit);
    return out;
}

std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

TEST(PackageBaseNameTest, FileNameWithoutCsvAndFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"E:\\pics\\货品.csv", "货品"}, {"a.csv.b.csv", "a.b"},       {"/home/u/x.CSV", "x"},
        {"d:\\dir\\sub/y.Csv", "y"},    {"/home/u/货品.csv", "货品"}, {"plain", "plain"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(packageBaseName(gbk(path)), gbk(name)) << path;
}

class PackageImportWorkerTest : public ::testing::Test {
protected:
    PackageImportWorkerTest() {
        for (const char* picture :
             {"/desc/a.jpg", "/desc/b.gif", "/pic/c.jpg", "/pic/d.jpg", "/other/c.jpg"}) {
            bed.fixtures.serve(picture, std::string("bytes of ") + picture, "image/jpeg");
        }
        bed.session.job.cursor = 1;
    }

    // A package as Taobao Assistant exports it: a description with pictures in doubled quotes
    // and a picture column with outside addresses between "|" and ";".
    std::u16string package() const {
        const std::string host = bed.server().substr(7);  // without "http://"
        return u"version 1.00\r\ntitle,description,picture\r\n\"\u8d27\u54c1\",\"<img "
               u"src=\"\"http://" +
               utf16(host) + u"/desc/a.jpg\"\"><img src=\"\"http://" + utf16(host) +
               u"/desc/b.gif\"\">\",\"c0:1:0:|http://" + utf16(host) +
               u"/pic/c.jpg;c1:2:0:1627207:28341|http://" + utf16(host) + u"/pic/d.jpg;\"\r\n";
    }

    void runImport(const std::string& fileContent, const std::string& fileName = "货品.csv") {
        writeNativeFile(bed.temp.native(fileName), fileContent);
        bed.session.job.currentLine = bed.temp.text() + "\\" + gbk(fileName);
        packageImportWorker(bed.line);
    }

    std::string importFolder() const { return bed.inJob("货品CSV文件淘图/"); }

    PackageTestBed bed;
};

TEST_F(PackageImportWorkerTest, PicturesOfBothKindsGoToTheirFolders) {
    runImport(ucs2(package(), Order::LittleWithMark));
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝详情/a.jpg"), "bytes of /desc/a.jpg");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝详情/b.gif"), "bytes of /desc/b.gif");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/c.jpg"), "bytes of /pic/c.jpg");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/d.jpg"), "bytes of /pic/d.jpg");
    const Text server = bed.server();
    EXPECT_EQ(bed.model.text(Control::downloadLogBox),
              server + "/desc/a.jpg\r\n" + server + "/desc/b.gif\r\n" + server + "/pic/c.jpg\r\n" +
                  server + "/pic/d.jpg\r\n");
    EXPECT_EQ(bed.model.text(Control::counterLabel), gbk("新下载：4个文件"));
    EXPECT_EQ(bed.model.text(Control::statusLabel), gbk("（1/1）正在下载，请稍等……"));
    EXPECT_EQ(bed.model.text(Control::startButton), gbk("正在下载中……"));
    EXPECT_EQ(bed.model.number(Control::progressBar), 0);
    EXPECT_EQ(bed.session.job.cursor, 2);
    EXPECT_EQ(bed.model.number(Control::dispatchTimer), 1);
}

TEST_F(PackageImportWorkerTest, EveryByteOrderThatConvertsWholeIsRead) {
    for (const Order order : {Order::LittleWithMark, Order::BigWithMark, Order::BigWithoutMark}) {
        PackageTestBed fresh;
        for (const char* picture : {"/desc/a.jpg", "/desc/b.gif", "/pic/c.jpg", "/pic/d.jpg"}) {
            fresh.fixtures.serve(picture, "x", "image/jpeg");
        }
        const std::string host = fresh.server().substr(7);
        const std::u16string text = u"\"\"http://" + utf16(host) + u"/desc/a.jpg\"\" |http://" +
                                    utf16(host) + u"/pic/c.jpg;";
        writeNativeFile(fresh.temp.native("p.csv"), ucs2(text, order));
        fresh.session.job.currentLine = fresh.temp.text() + "\\p.csv";
        packageImportWorker(fresh.line);
        EXPECT_TRUE(nativeExists(fresh.inJob("pCSV文件淘图/宝贝详情/a.jpg")));
        EXPECT_TRUE(nativeExists(fresh.inJob("pCSV文件淘图/宝贝主图及属性图/c.jpg")));
    }
}

TEST_F(PackageImportWorkerTest, AFileThatDoesNotConvertWholeGivesOnlyTheImportFolder) {
    const std::string whole = ucs2(package(), Order::LittleWithMark);
    const std::string withoutGbkForm = ucs2(package() + u"\u0e01", Order::LittleWithMark);
    for (const std::string& content : {whole + "x", withoutGbkForm, std::string()}) {
        runImport(content);
        EXPECT_TRUE(nativeExists(importFolder()));
        EXPECT_TRUE(listNativeFolder(importFolder()).empty());
        EXPECT_EQ(bed.model.text(Control::downloadLogBox), "");
    }
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

TEST_F(PackageImportWorkerTest, AMissingFileGivesOnlyTheImportFolder) {
    bed.session.job.currentLine = bed.temp.text() + "\\" + gbk("货品.csv");
    packageImportWorker(bed.line);
    EXPECT_TRUE(nativeExists(importFolder()));
    EXPECT_TRUE(listNativeFolder(importFolder()).empty());
    EXPECT_EQ(bed.session.job.cursor, 2);
}

// A FIFO named like a package would hold the read (and the job) for ever, and a file larger
// than any package is not read into memory: the status line says so, it counts as a failure,
// and the job goes on with the next line.
TEST_F(PackageImportWorkerTest, APackageThatIsNoRegularFileOrIsTooLargeIsNotRead) {
    ASSERT_EQ(::mkfifo(bed.temp.native("pipe.csv").c_str(), 0600), 0);
    writeNativeFile(bed.temp.native("huge.csv"), "");
    // Sparse: larger than the cap without taking the disk.
    ASSERT_EQ(::truncate(bed.temp.native("huge.csv").c_str(), (off_t{256} << 20) + 1), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"pipe.csv", "》不是普通文件，未读取！"},
        {"huge.csv", "》超过256MB，未读取！"},
    };
    int failed = 0;
    for (const auto& [name, says] : cases) {
        SCOPED_TRACE(name);
        bed.session.job.cursor = 1;
        const Text path = bed.temp.text() + "\\" + name;
        bed.session.job.currentLine = path;

        packageImportWorker(bed.line);

        EXPECT_EQ(bed.model.text(Control::statusLabel),
                  gbk("（1/1）数据包文件：《") + path + gbk(says));
        EXPECT_EQ(bed.session.tally.failedDownloads, ++failed);
        EXPECT_EQ(bed.session.job.cursor, 2);
    }
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

TEST_F(PackageImportWorkerTest,
       APictureAlreadyThereOrOfTheSameNameIsNeitherFetchedLoggedNorCounted) {
    const std::string host = bed.server().substr(7);
    const std::u16string text = u"|http://" + utf16(host) + u"/pic/c.jpg;|http://" + utf16(host) +
                                u"/other/c.jpg;|http://" + utf16(host) + u"/pic/d.jpg;";
    std::filesystem::create_directories(importFolder() + "宝贝主图及属性图");
    writeNativeFile(importFolder() + "宝贝主图及属性图/d.jpg", "kept");
    runImport(ucs2(text, Order::BigWithoutMark));
    EXPECT_EQ(bed.fixtures.requestCount("/pic/c.jpg"), 1);
    EXPECT_EQ(bed.fixtures.requestCount("/other/c.jpg"), 0);
    EXPECT_EQ(bed.fixtures.requestCount("/pic/d.jpg"), 0);
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/d.jpg"), "kept");
    EXPECT_EQ(bed.model.text(Control::downloadLogBox), bed.server() + "/pic/c.jpg\r\n");
    EXPECT_EQ(bed.model.text(Control::counterLabel), gbk("新下载：1个文件"));
    EXPECT_FALSE(nativeExists(importFolder() + "宝贝详情"));  // no description marker
}

TEST_F(PackageImportWorkerTest, AFailedFetchLeavesNoFileAndIsCountedAsFailedOnly) {
    const std::string host = bed.server().substr(7);
    const std::u16string text = u"\"\"http://" + utf16(host) + u"/desc/missing.jpg\"\"";
    runImport(ucs2(text, Order::LittleWithMark));
    EXPECT_TRUE(listNativeFolder(importFolder() + "宝贝详情").empty());
    EXPECT_EQ(bed.model.text(Control::downloadLogBox), "");
    EXPECT_EQ(bed.session.tally.failedDownloads, 1);
    EXPECT_EQ(bed.session.tally.newFiles, 0);
    EXPECT_FALSE(nativeExists(importFolder() + "宝贝主图及属性图"));  // no picture column marker
}

TEST_F(PackageImportWorkerTest, ANameThatCantBeAFileIsLoggedAndCountedAsFailed) {
    const std::string host = bed.server().substr(7);
    runImport(ucs2(u"|http://" + utf16(host) + u"/pic/..;", Order::LittleWithMark));
    EXPECT_EQ(bed.model.text(Control::downloadLogBox), bed.server() + "/pic/..\r\n");
    EXPECT_EQ(bed.session.tally.failedDownloads, 1);
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

}  // namespace
}  // namespace lansong
