#include "foundation/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::listNativeFolder;
using testing::makeNativeFolder;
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

// --- what the program makes below the folder the user chose ----------------------------------

bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void plantLink(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
}

class FolderTreeTest : public FilesTest {
protected:
    FolderTreeTest() {
        makeNativeFolder(folder.native("save"));
        makeNativeFolder(folder.native("elsewhere"));
        writeNativeFile(folder.native("elsewhere/secret.txt"), "SECRET");
    }
    Text inSave(const Text& relative) const { return at("save\\" + relative); }

    FolderTree tree{at("save")};
};

TEST_F(FolderTreeTest, NoLevelBelowTheBaseIsReachedThroughASymlink) {
    plantLink(folder.native("elsewhere"), folder.native("save/job"));

    EXPECT_FALSE(tree.ensureFolder(inSave("job")));
    EXPECT_FALSE(tree.createFolder(inSave("job\\item")));
    EXPECT_FALSE(tree.ensureFolder(inSave("job\\item")));
    EXPECT_FALSE(tree.writeFile(inSave("job\\1.jpg"), {}));
    EXPECT_FALSE(tree.fileExists(inSave("job\\secret.txt")));
    EXPECT_TRUE(tree.readFile(inSave("job\\secret.txt")).bytes.empty());
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});

    // Deeper down the same: a real job folder whose item folder is a link.
    ASSERT_TRUE(tree.ensureFolder(inSave("real")));
    plantLink(folder.native("elsewhere"), folder.native("save/real/item"));
    const Bytes picture = bytes("JPEG");
    EXPECT_FALSE(tree.ensureFolder(inSave("real\\item\\")));
    EXPECT_FALSE(tree.ensureFolder(inSave("real\\item\\desc")));
    EXPECT_FALSE(tree.writeFile(inSave("real\\item\\1.jpg"), {&picture}));
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});
    // The link itself is there: the name is taken, and a picture of it is not fetched.
    EXPECT_TRUE(tree.fileExists(inSave("real\\item")));
}

TEST_F(FolderTreeTest, TheBaseItselfMayBeALink) {
    plantLink(folder.native("save"), folder.native("link to save"));
    const FolderTree linked(at("link to save"));
    const Bytes picture = bytes("JPEG");

    EXPECT_TRUE(linked.ensureFolder(at("link to save\\job")));
    EXPECT_TRUE(linked.writeFile(at("link to save\\job\\1.jpg"), {&picture}));
    EXPECT_EQ(readNativeFile(folder.native("save/job/1.jpg")), "JPEG");
}

TEST_F(FolderTreeTest, NamesThatClimbAreRefused) {
    const Bytes picture = bytes("JPEG");
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    for (const Text& path :
         {inSave("job\\..\\..\\x.jpg"), inSave("..\\x.jpg"), inSave("job\\.\\x.jpg")}) {
        EXPECT_FALSE(tree.writeFile(path, {&picture})) << path;
        EXPECT_FALSE(tree.ensureFolder(path)) << path;
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere", "save"}));
    EXPECT_EQ(names("save"), std::vector<std::string>{"job"});
    EXPECT_TRUE(names("save/job").empty());
}

TEST_F(FolderTreeTest, AFileReadBackIsNeverALink) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    writeNativeFile(folder.native("save/job/own.html"), "OWN");
    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/job/planted.html"));

    EXPECT_EQ(tree.readFile(inSave("job\\own.html")).bytes, bytes("OWN"));
    const FileContent planted = tree.readFile(inSave("job\\planted.html"));
    EXPECT_TRUE(planted.bytes.empty());
    EXPECT_EQ(planted.failure, ReadFailure::NotARegularFile);
    // Also when the tree has no base: the last name is never followed.
    EXPECT_TRUE(FolderTree().readFile(at("save\\job\\planted.html")).bytes.empty());
}

TEST_F(FolderTreeTest, AWriteReplacesALinkOfItsNameAndLeavesItsTargetAlone) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/job/a.csv"));
    const Bytes content = bytes("new");

    EXPECT_TRUE(tree.writeFile(inSave("job\\a.csv"), {&content}));

    EXPECT_FALSE(isSymlink(folder.native("save/job/a.csv")));
    EXPECT_EQ(readNativeFile(folder.native("save/job/a.csv")), "new");
    EXPECT_EQ(readNativeFile(folder.native("elsewhere/secret.txt")), "SECRET");
    // The same through the functions without a base.
    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/b.csv"));
    EXPECT_TRUE(writeFile(inSave("b.csv"), content));
    EXPECT_FALSE(isSymlink(folder.native("save/b.csv")));
    EXPECT_EQ(readNativeFile(folder.native("elsewhere/secret.txt")), "SECRET");
}

// A part file stays with the folder it was started in: a folder swapped for a link while the
// body arrives sends neither the finished file nor a new part file through the link.
TEST_F(FolderTreeTest, APartFileIsPutInPlaceInItsOwnFolderWhateverItsPathLeadsToLater) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    const std::uint8_t body[] = {'J', 'P', 'G'};
    PartFile kept = tree.startPartFile(inSave("job\\1.jpg"));
    ASSERT_GE(kept.fd, 0);
    ASSERT_TRUE(writePart(kept, body, sizeof body));
    PartFile dropped = tree.startPartFile(inSave("job\\2.jpg"));
    ASSERT_GE(dropped.fd, 0);
    EXPECT_EQ(readPartFile(kept).bytes, bytes("JPG"));

    ASSERT_EQ(::rename(folder.native("save/job").c_str(), folder.native("save/moved").c_str()), 0);
    plantLink(folder.native("elsewhere"), folder.native("save/job"));

    EXPECT_EQ(finishPartFile(kept, inSave("job\\1.jpg")), WriteFailure::none);
    discardPartFile(dropped);
    EXPECT_EQ(readNativeFile(folder.native("save/moved/1.jpg")), "JPG");
    EXPECT_EQ(names("save/moved"), std::vector<std::string>{"1.jpg"});
    const PartFile refused = tree.startPartFile(inSave("job\\3.jpg"));
    EXPECT_LT(refused.fd, 0);
    EXPECT_NE(partFailure(refused), WriteFailure::none);
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});
}

TEST_F(FilesTest, AFolderMustBeOneItselfNotALinkToOne) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("real")));
    plantLink(folder.native("real"), folder.native("link"));

    EXPECT_TRUE(ensureFolder(at("real")));
    EXPECT_FALSE(ensureFolder(at("link")));
    EXPECT_FALSE(createFolder(at("link")));
}

// A FIFO or a device of a package's name must not hang the job, and no file is read past the
// cap; a link the user names is followed to a regular file.
TEST_F(FilesTest, AUserFileIsReadOnlyWhenItIsARegularFileWithinTheCap) {
    ASSERT_EQ(::mkfifo(folder.native("pipe.csv").c_str(), 0600), 0);
    writeNativeFile(folder.native("ten.csv"), "0123456789");
    plantLink(folder.native("ten.csv"), folder.native("link.csv"));

    EXPECT_EQ(readUserFile(at("pipe.csv")).failure, ReadFailure::NotARegularFile);
    EXPECT_EQ(readUserFile("/dev/zero").failure, ReadFailure::NotARegularFile);
    EXPECT_EQ(readUserFile(at("missing.csv")).failure, ReadFailure::Missing);
    EXPECT_EQ(readUserFile(at("ten.csv"), 9).failure, ReadFailure::TooLarge);
    EXPECT_TRUE(readUserFile(at("ten.csv"), 9).bytes.empty());
    EXPECT_EQ(readUserFile(at("ten.csv"), 10).bytes, bytes("0123456789"));
    EXPECT_EQ(readUserFile(at("link.csv")).bytes, bytes("0123456789"));
    EXPECT_TRUE(readFile(at("pipe.csv")).empty());
    EXPECT_EQ(FolderTree(folder.text()).readFile(at("pipe.csv")).failure,
              ReadFailure::NotARegularFile);
}

// A pid that no process has any more.
pid_t endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(FilesTest, AFolderWrittenAgainLosesTheTemporaryFilesOfAKilledRun) {
    ASSERT_TRUE(ensureFolder(at("shop")));
    const std::string dead = ".lansong-" + std::to_string(endedPid()) + "-3.part";
    const std::string own = ".lansong-" + std::to_string(::getpid()) + "-9999.part";
    const std::string live = ".lansong-1-1.part";  // init runs as long as the system does
    for (const std::string& name : {dead, own, live, std::string("lansong-1-1.part"),
                                    std::string(".lansong-x-1.part"), std::string("a.jpg")}) {
        writeNativeFile(folder.native("shop/" + name), "part");
    }

    EXPECT_TRUE(ensureFolder(at("shop")));

    EXPECT_FALSE(nativeExists(folder.native("shop/" + dead)));
    for (const std::string& kept : {own, live, std::string("lansong-1-1.part"),
                                    std::string(".lansong-x-1.part"), std::string("a.jpg")}) {
        EXPECT_TRUE(nativeExists(folder.native("shop/" + kept))) << kept;
    }
}

}  // namespace
}  // namespace lansong
