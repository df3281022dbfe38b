#include "foundation/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::listNativeFolder;
using testing::nativeExists;
using testing::readNativeFile;
using testing::TempFolder;
using testing::writeNativeFile;

Bytes bytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

class FilesTest : public ::testing::Test {
protected:
    // The logic's form of a path inside the folder: GBK, "\\" between names.
    Text at(const Text& relative) const { return folder.text() + "\\" + relative; }
    std::vector<std::string> names(const std::string& relative = "") const {
        return listNativeFolder(relative.empty() ? folder.path() : folder.native(relative));
    }

    TempFolder folder;
};

TEST_F(FilesTest, FileExistsMatchesExactNamesOnly) {
    writeNativeFile(folder.native("1.jpg"), "x");
    writeNativeFile(folder.native("a*b?.jpg"), "x");

    EXPECT_TRUE(fileExists(at("1.jpg")));
    EXPECT_TRUE(fileExists(at("a*b?.jpg")));
    for (const char* pattern : {"*.jpg", "?.jpg", "*", "a*", "a*b*.jpg", "2.jpg"}) {
        EXPECT_FALSE(fileExists(at(pattern))) << pattern;
    }
    EXPECT_FALSE(fileExists(""));
}

TEST_F(FilesTest, FileExistsOfAFolderDependsOnTheTrailingBackslash) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("shop")));

    EXPECT_TRUE(fileExists(at("shop")));
    EXPECT_FALSE(fileExists(at("shop\\")));
    EXPECT_FALSE(fileExists(at("missing")));
    EXPECT_FALSE(fileExists(at("missing\\1.jpg")));
}

TEST_F(FilesTest, CreateFolderMakesOneLevel) {
    EXPECT_TRUE(createFolder(at("shop")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("shop")));
    EXPECT_FALSE(createFolder(at("shop"))) << "it exists";
    EXPECT_TRUE(createFolder(at("shop\\item\\"))) << "a trailing backslash is accepted";
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("shop/item")));

    EXPECT_FALSE(createFolder(at("middle\\leaf")));
    EXPECT_EQ(names(), std::vector<std::string>{"shop"}) << "nothing above is created";

    writeNativeFile(folder.native("file"), "x");
    EXPECT_FALSE(createFolder(at("file"))) << "a file of that name is in the way";
    EXPECT_FALSE(createFolder(""));
}

TEST_F(FilesTest, CreateFolderTakesGbkNames) {
    const Text name = textOfUtf8("宝贝图片");
    EXPECT_TRUE(createFolder(at(name)));
    EXPECT_TRUE(fileExists(at(name)));
    EXPECT_EQ(names(), std::vector<std::string>{"宝贝图片"});
}

TEST_F(FilesTest, WriteFileReplacesTheWholeFile) {
    writeNativeFile(folder.native("a.txt"), std::string(100, 'o'));

    EXPECT_TRUE(writeFile(at("a.txt"), bytes("new")));
    EXPECT_EQ(readNativeFile(folder.native("a.txt")), "new");

    EXPECT_TRUE(writeFile(at("empty.jpg"), Bytes()));
    EXPECT_TRUE(nativeExists(folder.native("empty.jpg")));
    EXPECT_EQ(std::filesystem::file_size(folder.native("empty.jpg")), 0u);

    EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "empty.jpg"}))
        << "no temporary file is left";
}

TEST_F(FilesTest, WriteFileJoinsItsParts) {
    const Bytes head = bytes("head,");
    const Bytes none;
    const Bytes tail = bytes(std::string("tail\0end", 8));

    EXPECT_TRUE(writeFile(at("package.csv"), {&head, &none, &tail}));
    EXPECT_EQ(readNativeFile(folder.native("package.csv")), std::string("head,tail\0end", 13));
}

TEST_F(FilesTest, WriteFileFailsLeavingNothing) {
    EXPECT_FALSE(writeFile(at("missing\\1.jpg"), bytes("x")));
    EXPECT_FALSE(writeFile(at("1.jpg\\"), bytes("x")));
    EXPECT_FALSE(writeFile("", bytes("x")));
    EXPECT_TRUE(names().empty());

    // The target is a folder: the temporary file is made, then can't take its place.
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("taken")));
    EXPECT_FALSE(writeFile(at("taken"), bytes("x")));
    EXPECT_EQ(names(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(names("taken").empty());
}

TEST_F(FilesTest, AFailedWriteSaysWhy) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("taken")));
    const std::pair<Text, WriteFailure> cases[] = {
        {at("1.jpg"), WriteFailure::none},
        {at("missing\\1.jpg"), WriteFailure::noFolder},
        {at("1.jpg\\2.jpg"), WriteFailure::noFolder},  // a file where a folder should be
        {at("taken"), WriteFailure::other},
        {"", WriteFailure::other},
    };
    for (const auto& [path, failure] : cases) {
        EXPECT_EQ(writeFileWithReason(path, bytes("x")), failure) << utf8OfText(path);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"1.jpg", "taken"}));
}

TEST_F(FilesTest, WriteFileUnderAGbkName) {
    const Text name = textOfUtf8("主图1.jpg");
    EXPECT_TRUE(writeFile(at(name), bytes("JPEG")));
    EXPECT_EQ(names(), std::vector<std::string>{"主图1.jpg"});
    EXPECT_TRUE(fileExists(at(name)));
    EXPECT_EQ(readFile(at(name)), bytes("JPEG"));
}

TEST_F(FilesTest, ReadFileGivesTheBytesOrNothing) {
    const std::string content("GIF89a\0\0\xFF\0", 10);
    writeNativeFile(folder.native("p.gif"), content);
    writeNativeFile(folder.native("empty"), "");
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("shop")));

    EXPECT_EQ(readFile(at("p.gif")), bytes(content));
    EXPECT_TRUE(readFile(at("missing.gif")).empty());
    EXPECT_TRUE(readFile(at("empty")).empty());
    EXPECT_TRUE(readFile(at("shop")).empty());
    EXPECT_TRUE(readFile("").empty());
}

TEST_F(FilesTest, WriteThenReadRoundTrips) {
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(writeFile(at("all.bin"), all));
    EXPECT_EQ(readFile(at("all.bin")), all);
}

}  // namespace
}  // namespace lansong
