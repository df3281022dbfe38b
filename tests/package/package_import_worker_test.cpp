#include "package/package_import_worker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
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
    // The bytes are cut out by shifting, so the result doesn't depend on the byte order of the
    // machine running the test. U+8D27 becomes 27 8D in little-endian order and 8D 27 in
    // big-endian order.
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
    // The mark goes through put like any other unit, so it comes out as FF FE or FE FF to match
    // the text after it.
    if (order != Order::BigWithoutMark) put(0xFEFF);
    for (const char16_t unit : text) put(unit);
    return out;
}

// Widens byte by byte, which is right for ASCII only. It is used for the server's host part;
// Chinese text in the packages is written as char16_t escapes instead.
std::u16string utf16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The extension goes in any letter case and also from the middle of a name, so "a.csv.b.csv" gives
// "a.b". Both slash and backslash end a folder, even mixed in one path.
TEST(PackageBaseNameTest, FileNameWithoutCsvAndFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"E:\\pics\\货品.csv", "货品"}, {"a.csv.b.csv", "a.b"},       {"/home/u/x.CSV", "x"},
        {"d:\\dir\\sub/y.Csv", "y"},    {"/home/u/货品.csv", "货品"}, {"plain", "plain"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(packageBaseName(gbk(path)), gbk(name)) << path;
}

class PackageImportWorkerTest : public ::testing::Test {
protected:
    // Each body contains its own path, so a stored file shows which address it came from.
    // /other/c.jpg ends like /pic/c.jpg on purpose, for the test of two pictures with one name.
    PackageImportWorkerTest() {
        for (const char* picture :
             {"/desc/a.jpg", "/desc/b.gif", "/pic/c.jpg", "/pic/d.jpg", "/other/c.jpg"}) {
            bed.fixtures.serve(picture, std::string("bytes of ") + picture, "image/jpeg");
        }
    }

    // A package as Taobao Assistant exports it: a description with pictures in doubled quotes
    // and a picture column with outside addresses between "|" and ";".
    std::u16string package() const { return packageOn(bed.server()); }
    static std::u16string packageOn(const std::string& server) {
        const std::string host = server.substr(7);  // without "http://"
        return u"version 1.00\r\ntitle,description,picture\r\n\"\u8d27\u54c1\",\"<img "
               u"src=\"\"http://" +
               utf16(host) + u"/desc/a.jpg\"\"><img src=\"\"http://" + utf16(host) +
               u"/desc/b.gif\"\">\",\"c0:1:0:|http://" + utf16(host) +
               u"/pic/c.jpg;c1:2:0:1627207:28341|http://" + utf16(host) + u"/pic/d.jpg;\"\r\n";
    }

    // The file is created under its native path, but the job line gets the folder's text form, a
    // backslash and the GBK name, so each run also covers the worker's mapping from one to the
    // other.
    void runImport(const std::string& fileContent, const std::string& fileName = "货品.csv") {
        writeNativeFile(bed.temp.native(fileName), fileContent);
        bed.job.currentLine = bed.temp.text() + "\\" + gbk(fileName);
        packageImportWorker(bed.line);
    }

    // The folder is the package's base name with a fixed ending, so this path holds only for the
    // default file name of runImport().
    std::string importFolder() const { return bed.inJob("货品CSV文件淘图/"); }

    PackageTestBed bed;
};

TEST_F(PackageImportWorkerTest, PicturesOfBothKindsGoToTheirFolders) {
    runImport(ucs2(package(), Order::LittleWithMark));
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝详情/a.jpg"), "bytes of /desc/a.jpg");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝详情/b.gif"), "bytes of /desc/b.gif");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/c.jpg"), "bytes of /pic/c.jpg");
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/d.jpg"), "bytes of /pic/d.jpg");
    // Description pictures come first, then those of the picture column, each group in file order
    // with one address per line.
    const Text server = bed.server();
    EXPECT_EQ(bed.recorder.log(), server + "/desc/a.jpg\r\n" + server + "/desc/b.gif\r\n" + server +
                                      "/pic/c.jpg\r\n" + server + "/pic/d.jpg\r\n");
    EXPECT_EQ(bed.recorder.counter(), gbk("新下载：4个文件"));
    EXPECT_EQ(bed.recorder.status(), gbk("（1/1）正在下载，请稍等……"));
    EXPECT_EQ(bed.recorder.busy(), std::vector<bool>{true});
    // The progress ends at 0 after reaching 100, so the last value is a reset and not the finished
    // state.
    EXPECT_EQ(bed.recorder.progress(), (std::vector<int>{30, 60, 100, 0}));
}

TEST_F(PackageImportWorkerTest, EveryByteOrderThatConvertsWholeIsRead) {
    for (const Order order : {Order::LittleWithMark, Order::BigWithMark, Order::BigWithoutMark}) {
        // A new bed for each order: the file name and so the import folder are the same each time,
        // and pictures left by an earlier order would satisfy the checks below.
        PackageTestBed fresh;
        for (const char* picture : {"/desc/a.jpg", "/desc/b.gif", "/pic/c.jpg", "/pic/d.jpg"}) {
            fresh.fixtures.serve(picture, "x", "image/jpeg");
        }
        const std::string host = fresh.server().substr(7);
        // There is no version line or header row here. One address in doubled quotes and one
        // between "|" and ";" are enough for an import.
        const std::u16string text = u"\"\"http://" + utf16(host) + u"/desc/a.jpg\"\" |http://" +
                                    utf16(host) + u"/pic/c.jpg;";
        writeNativeFile(fresh.temp.native("p.csv"), ucs2(text, order));
        fresh.job.currentLine = fresh.temp.text() + "\\p.csv";
        packageImportWorker(fresh.line);
        EXPECT_TRUE(nativeExists(fresh.inJob("pCSV文件淘图/宝贝详情/a.jpg")));
        EXPECT_TRUE(nativeExists(fresh.inJob("pCSV文件淘图/宝贝主图及属性图/c.jpg")));
    }
}

// A package that gives nothing to import is a failed line with its reason, and leaves no
// folder behind.
TEST_F(PackageImportWorkerTest, AFileThatHoldsNoRecordIsAFailedLineThatMakesNoFolder) {
    const std::u16string header =
        u"version 1.00\r\ntitle,cid,description\r\n\u5b9d\u8d1d\u540d\u79f0,x,y\r\n\r\n";
    const std::string notUcs2 = "no UCS-2 form";
    struct Case {
        const char* what;
        std::optional<std::string> content;  // none: no file
        std::string reason;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "文件不存在"},
        {"empty", std::string(), "文件为空或无法读取"},
        {"nothing but zero characters", std::string(8, '\0'), notUcs2},
        {"headers only", ucs2(header, Order::LittleWithMark), "数据包中没有宝贝记录"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = bed.temp.native("货品.csv");
        std::filesystem::remove(file);
        bed.recorder.clear();
        bed.tally.reset();
        if (c.content) {
            runImport(*c.content);
        } else {
            bed.job.currentLine = bed.temp.text() + "\\" + gbk("货品.csv");
            packageImportWorker(bed.line);
        }
        const std::string reason =
            c.reason == notUcs2 ? "文件内容无法从UCS-2转为GBK，不是淘宝助理导出的数据包" : c.reason;

        EXPECT_FALSE(nativeExists(importFolder()));
        EXPECT_EQ(bed.recorder.log(), gbk("【失败】" + file + "：" + reason + "\r\n"));
        EXPECT_EQ(bed.recorder.status(),
                  gbk("（1/1）数据包文件无法使用（" + reason + "），已跳过。"));
        EXPECT_EQ(bed.tally.failedLines, 1);
        EXPECT_EQ(bed.tally.failedDownloads, 0);
    }
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

// A record was found, so the line succeeds and the folder is made, but neither picture subfolder
// appears in it.
TEST_F(PackageImportWorkerTest, ARecordWithoutPictureAddressesGivesOnlyTheImportFolder) {
    runImport(ucs2(u"version 1.00\r\ntitle,description\r\n\"\u8d27\u54c1\",\"<p>x</p>\"\r\n",
                   Order::LittleWithMark));
    EXPECT_TRUE(nativeExists(importFolder()));
    EXPECT_TRUE(listNativeFolder(importFolder()).empty());
    EXPECT_EQ(bed.tally.failedLines, 0);
}

// A FIFO named like a package would hold the read (and the job) for ever, and a file larger
// than any package is not read into memory: it is a failed line that makes no folder, and the
// job goes on with the next line.
TEST_F(PackageImportWorkerTest, APackageThatIsNoRegularFileOrIsTooLargeIsNotRead) {
    ASSERT_EQ(::mkfifo(bed.temp.native("pipe.csv").c_str(), 0600), 0);
    // truncate() doesn't create files, so an empty one has to exist first. The size set next is
    // 268435456 bytes plus one, just past the cap.
    writeNativeFile(bed.temp.native("huge.csv"), "");
    // Sparse: larger than the cap without taking the disk.
    ASSERT_EQ(::truncate(bed.temp.native("huge.csv").c_str(), (off_t{256} << 20) + 1), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"pipe.csv", "不是普通文件，未读取"},
        {"huge.csv", "文件超过256MB，未读取"},
    };
    // The tally isn't reset between these cases, so the expected count goes to 1 and then 2. That
    // also shows the second line still runs after the first has failed.
    int failed = 0;
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        bed.recorder.clear();
        const Text path = bed.temp.text() + "\\" + name;
        bed.job.currentLine = path;

        packageImportWorker(bed.line);

        EXPECT_EQ(bed.recorder.status(),
                  gbk(std::string("（1/1）数据包文件无法使用（") + reason + "），已跳过。"));
        EXPECT_EQ(bed.recorder.log(),
                  gbk("【失败】" + bed.temp.native(name) + "：" + reason + "\r\n"));
        EXPECT_EQ(bed.tally.failedLines, ++failed);
        EXPECT_EQ(bed.tally.failedDownloads, 0);
        // Takes the first four characters, which fits "pipe" and "huge". A case with a longer or
        // shorter base name needs another way to cut it.
        EXPECT_FALSE(nativeExists(bed.inJob(std::string(name, 4) + "CSV文件淘图")));
    }
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

TEST_F(PackageImportWorkerTest,
       APictureAlreadyThereOrOfTheSameNameIsNeitherFetchedLoggedNorCounted) {
    const std::string host = bed.server().substr(7);
    // Three addresses for two names: the first c.jpg is fetched, the second finds that name taken,
    // and d.jpg is on disk before the import starts.
    const std::u16string text = u"|http://" + utf16(host) + u"/pic/c.jpg;|http://" + utf16(host) +
                                u"/other/c.jpg;|http://" + utf16(host) + u"/pic/d.jpg;";
    std::filesystem::create_directories(importFolder() + "宝贝主图及属性图");
    writeNativeFile(importFolder() + "宝贝主图及属性图/d.jpg", "kept");
    runImport(ucs2(text, Order::BigWithoutMark));
    EXPECT_EQ(bed.fixtures.requestCount("/pic/c.jpg"), 1);
    EXPECT_EQ(bed.fixtures.requestCount("/other/c.jpg"), 0);
    EXPECT_EQ(bed.fixtures.requestCount("/pic/d.jpg"), 0);
    EXPECT_EQ(readNativeFile(importFolder() + "宝贝主图及属性图/d.jpg"), "kept");
    EXPECT_EQ(bed.recorder.log(), bed.server() + "/pic/c.jpg\r\n");
    EXPECT_EQ(bed.recorder.counter(), gbk("新下载：1个文件"));
    EXPECT_FALSE(nativeExists(importFolder() + "宝贝详情"));  // no description marker
}

TEST_F(PackageImportWorkerTest, AFailedFetchLeavesNoFileAndIsCountedAsFailedOnly) {
    const std::string host = bed.server().substr(7);
    // The server has nothing under this path and answers 404. The single description address means
    // the picture column's folder must not appear either.
    const std::u16string text = u"\"\"http://" + utf16(host) + u"/desc/missing.jpg\"\"";
    runImport(ucs2(text, Order::LittleWithMark));
    EXPECT_TRUE(listNativeFolder(importFolder() + "宝贝详情").empty());
    // Not logged as a fetched address, but reported as a failure.
    EXPECT_EQ(bed.recorder.log(),
              gbk("【失败】") + bed.server() + gbk("/desc/missing.jpg：HTTP 404\r\n"));
    EXPECT_EQ(bed.tally.failedDownloads, 1);
    EXPECT_EQ(bed.tally.newFiles, 0);
    EXPECT_FALSE(nativeExists(importFolder() + "宝贝主图及属性图"));  // no picture column marker
}

TEST_F(PackageImportWorkerTest, ANameThatCantBeAFileIsLoggedAndCountedAsFailed) {
    const std::string host = bed.server().substr(7);
    // The last segment is "..", which can't name a file. The address is logged first and the
    // failure follows, whereas a 404 logs the failure alone; no request is sent.
    runImport(ucs2(u"|http://" + utf16(host) + u"/pic/..;", Order::LittleWithMark));
    EXPECT_EQ(bed.recorder.log(), bed.server() + "/pic/..\r\n" + gbk("【失败】") + bed.server() +
                                      gbk("/pic/..：地址中没有可用的文件名\r\n"));
    EXPECT_EQ(bed.tally.failedDownloads, 1);
    EXPECT_TRUE(bed.fixtures.requests().empty());
}

// What can't be read is left out and named by its line; the rest of the record is read, so the
// pictures after it are fetched all the same.
TEST_F(PackageImportWorkerTest, ACharacterThatCannotBeReadIsNamedByItsLineAndTheRestIsRead) {
    const struct {
        const char* what;
        std::u16string inHeader;       // after "version"
        std::u16string inDescription;  // before its first picture
        bool oddLastByte;
        const char* lines;
    } rows[] = {
        {"a zero character in the description", u"", std::u16string(1, u'\0'), false, "3"},
        {"a character GBK lacks", u"", u"\u0e01", false, "3"},
        {"a zero in the header and a lone surrogate", std::u16string(1, u'\0'), u"\xd800", false,
         "1, 3"},
        {"an odd last byte", u"", u"", true, "4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        PackageTestBed fresh;
        for (const char* picture : {"/desc/a.jpg", "/desc/b.gif", "/pic/c.jpg", "/pic/d.jpg"}) {
            fresh.fixtures.serve(picture, "x", "image/jpeg");
        }
        std::u16string text = packageOn(fresh.server());
        text.insert(text.find(u"<img src") + 1, row.inDescription);
        text.insert(std::u16string(u"version").size(), row.inHeader);
        writeNativeFile(fresh.temp.native("p.csv"),
                        ucs2(text, Order::LittleWithMark) + (row.oddLastByte ? "x" : ""));
        fresh.job.currentLine = fresh.temp.text() + "\\p.csv";
        packageImportWorker(fresh.line);

        for (const char* picture : {"宝贝详情/a.jpg", "宝贝详情/b.gif", "宝贝主图及属性图/c.jpg",
                                    "宝贝主图及属性图/d.jpg"}) {
            EXPECT_TRUE(nativeExists(fresh.inJob(std::string("pCSV文件淘图/") + picture)))
                << picture;
        }
        const Text log = fresh.recorder.log();
        EXPECT_EQ(log.substr(0, log.find("\r\n")),
                  gbk("【失败】" + fresh.temp.native("p.csv") + "：第" + row.lines +
                      "行有无法读取的字符，已略去，其余内容照常读取"));
        EXPECT_EQ(fresh.tally.failedDownloads, 1);
        EXPECT_EQ(fresh.tally.failedLines, 0);
    }
}

}  // namespace
}  // namespace lansong
