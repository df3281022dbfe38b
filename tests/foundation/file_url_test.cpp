#include "foundation/file_url.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

#ifdef _WIN32
const char* const kSave = "C:\\保存\\";
#else
const char* const kSave = "/srv/保存/";
#endif

// A path Text as the logic writes it: GBK, "\\" between names.
Text path(const std::string& utf8) {
    std::string backslashed = utf8;
    for (char& c : backslashed) {
        if (c == '/') c = '\\';
    }
    return textOfUtf8(backslashed);
}

TEST(FileUrlTest, APictureIsFoundFromTheFolderOfThePageWhereverTheTreeIs) {
    const std::string save = kSave;
    const std::string desc = save + "job/item/宝贝描述/";
    const struct {
        std::string folder;
        std::string file;
        std::string relative;
    } cases[] = {
        {desc, desc + "A0.jpg", "A0.jpg"},
        {desc, save + "job/item/主图及属性图/1.jpg",
         "../%E4%B8%BB%E5%9B%BE%E5%8F%8A%E5%B1%9E%E6%80%A7%E5%9B%BE/1.jpg"},
        {desc, save + "job/a.jpg", "../../a.jpg"},
        // What a URL would read otherwise: a space, a fragment, an escape.
        {desc, desc + "a b#%c.jpg", "a%20b%23%25c.jpg"},
#ifndef _WIN32
        // A scheme, where a name may hold a colon.
        {desc, desc + "c:d.jpg", "c%3Ad.jpg"},
#endif
        // A save folder named from the working folder ("-o ."), with its "." as it was given.
        {"./job/宝贝描述/", "./job/宝贝描述/A0.jpg", "A0.jpg"},
        {"./job/宝贝描述/", "./job/其他图片/1.png",
         "../%E5%85%B6%E4%BB%96%E5%9B%BE%E7%89%87/1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Text relative = relativeFileAddress(path(c.folder), path(c.file));
        EXPECT_EQ(relative, c.relative);
        // Read back from the folder it is relative to, it names the same file.
        EXPECT_EQ(fileUrlFrom(path(c.folder), relative), fileUrlOf(path(c.file)));
    }
}

TEST(FileUrlTest, AnAddressAboveTheRootNamesNothing) {
    EXPECT_EQ(fileUrlFrom(path(std::string(kSave)), "../../../../a.jpg"), "");
}

#ifdef _WIN32
TEST(FileUrlTest, AFileOnAnotherDriveKeepsItsUrl) {
    EXPECT_EQ(relativeFileAddress(path("C:/job/宝贝描述/"), path("D:/a.jpg")), "file:///D:/a.jpg");
}
#endif

}  // namespace
}  // namespace lansong
