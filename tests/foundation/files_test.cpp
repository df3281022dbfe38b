#include "foundation/files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/file_system_calls.h"
#include "foundation/part_names.h"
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
#ifdef _WIN32
    // Windows refuses "*" and "?" in names; the path mapping writes their full-width forms.
    writeNativeFile(folder.native("a＊b？.jpg"), "x");
#else
    writeNativeFile(folder.native("a*b?.jpg"), "x");
#endif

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

TEST_F(FilesTest, PathsPastTheOldWindowsLimitWork) {
    // Fifteen levels of 20-character names: well past 260 characters.
    Text path = folder.text();
    for (char letter = 'a'; letter < 'a' + 15; ++letter) {
        path += "\\" + std::string(20, letter);
        ASSERT_TRUE(createFolder(path)) << path.size();
    }
    ASSERT_GT(path.size(), 300u);
    EXPECT_TRUE(writeFile(path + "\\1.jpg", bytes("JPEG")));
    EXPECT_TRUE(fileExists(path + "\\1.jpg"));
    EXPECT_EQ(readFile(path + "\\1.jpg"), bytes("JPEG"));
    EXPECT_TRUE(ensureFolder(path));

    // The same below a base, each level opened on its own, and through a part file.
    const FolderTree tree(folder.text());
    const Bytes jpeg = bytes("JPEG");
    EXPECT_TRUE(tree.ensureFolder(path + "\\deeper"));
    EXPECT_TRUE(tree.writeFile(path + "\\deeper\\2.jpg", {&jpeg}));
    EXPECT_TRUE(tree.fileExists(path + "\\deeper\\2.jpg"));
    EXPECT_EQ(tree.readFile(path + "\\deeper\\2.jpg").bytes, jpeg);
    PartFile part = startPartFile(path + "\\deeper\\3.jpg");
    EXPECT_TRUE(writePart(part, jpeg.data(), jpeg.size()));
    EXPECT_EQ(finishPartFile(part, path + "\\deeper\\3.jpg"), WriteFailure::none);
    EXPECT_EQ(readFile(path + "\\deeper\\3.jpg"), jpeg);

    // A file whose own path is just under the limit, so only its temporary name is past it.
    const Text nearLimit = folder.text() + "\\" + std::string(235 - folder.text().size(), 'n');
    ASSERT_TRUE(createFolder(nearLimit));
    EXPECT_TRUE(writeFile(nearLimit + "\\1.jpg", bytes("JPEG")));
    EXPECT_EQ(readFile(nearLimit + "\\1.jpg"), bytes("JPEG"));
}

TEST_F(FilesTest, NamesWindowsRefusesAreStillWritten) {
    EXPECT_TRUE(createFolder(at(textOfUtf8("型号:XL"))));
    EXPECT_TRUE(writeFile(at(textOfUtf8("型号:XL\\CON.jpg")), bytes("x")));
    EXPECT_TRUE(fileExists(at(textOfUtf8("型号:XL\\CON.jpg"))));
    EXPECT_EQ(readFile(at(textOfUtf8("型号:XL\\CON.jpg"))), bytes("x"));
#ifdef _WIN32
    EXPECT_EQ(names(), std::vector<std::string>{"型号：XL"});
    EXPECT_EQ(names("型号：XL"), std::vector<std::string>{"CON_.jpg"});
#else
    EXPECT_EQ(names(), std::vector<std::string>{"型号:XL"});
    EXPECT_EQ(names("型号:XL"), std::vector<std::string>{"CON.jpg"});
#endif
}

// --- the platform's links, pipes and processes --------------------------------------------------

#ifdef _WIN32
std::wstring wideOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// A file or folder that is a link, as the system shows it to programs.
bool isSymlink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wideOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// wine makes nothing of CreateSymbolicLinkW and no junctions, but runs Unix programs and shows
// a Unix symlink to a folder as a link (one to a file looks like the file). Windows itself
// makes a symlink (developer mode).
void plantLink(const std::string& target, const std::string& at) {
    const std::string unixTarget = testing::unixPathUnderWine(target);
    if (unixTarget.empty()) {
        const DWORD flags =
            (std::filesystem::is_directory(wideOf(target)) ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
        ASSERT_TRUE(::CreateSymbolicLinkW(wideOf(at).c_str(), wideOf(target).c_str(), flags)) << at;
        return;
    }
    ASSERT_TRUE(testing::runUnixShell("ln -s '" + unixTarget + "' '" +
                                      testing::unixPathUnderWine(at) + "'"))
        << at;
}

// A pipe with a name, which a reader would wait on for ever.
class NamedPipe {
public:
    explicit NamedPipe(const TempFolder&)
        : name_("\\\\.\\pipe\\lansong-test-" + std::to_string(::GetCurrentProcessId())),
          pipe_(::CreateNamedPipeW(wideOf(name_).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                   4096, 4096, 0, nullptr)) {}
    ~NamedPipe() {
        if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
    }
    bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }
    Text text() const { return name_; }

private:
    std::string name_;
    HANDLE pipe_;
};

// A process that lives until the object goes: a command shell, held suspended.
class LiveProcess {
public:
    LiveProcess() {
        wchar_t system[MAX_PATH];
        const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
        std::wstring command = std::wstring(system, length) + L"\\cmd.exe";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &process_)) {
            ::CloseHandle(process_.hThread);
        }
    }
    ~LiveProcess() { end(); }
    unsigned long pid() const { return process_.dwProcessId; }
    void end() {
        if (process_.hProcess == nullptr) return;
        ::TerminateProcess(process_.hProcess, 0);
        ::WaitForSingleObject(process_.hProcess, INFINITE);
        ::CloseHandle(process_.hProcess);
        process_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION process_{};
};

unsigned long ownPid() {
    return ::GetCurrentProcessId();
}

// A pid that no process has any more.
unsigned long endedPid() {
    LiveProcess child;
    const unsigned long pid = child.pid();
    child.end();
    return pid;
}
#else
bool isSymlink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void plantLink(const std::string& target, const std::string& at) {
    ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0) << at;
}

// A FIFO in the folder, which a reader would wait on for ever.
class NamedPipe {
public:
    explicit NamedPipe(const TempFolder& folder)
        : made_(::mkfifo(folder.native("pipe.csv").c_str(), 0600) == 0),
          text_(folder.text() + "\\pipe.csv") {}
    bool made() const { return made_; }
    Text text() const { return text_; }

private:
    bool made_;
    Text text_;
};

// init runs as long as the system does.
class LiveProcess {
public:
    unsigned long pid() const { return 1; }
};

unsigned long ownPid() {
    return static_cast<unsigned long>(::getpid());
}

// A pid that no process has any more.
unsigned long endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return static_cast<unsigned long>(child);
}
#endif

// --- what the program makes below the folder the user chose ----------------------------------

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

// A tree remembers the folders it made or found; that never lets a write through a link.
TEST_F(FolderTreeTest, AFolderRememberedAndThenReplacedByALinkIsNotWrittenThrough) {
    const Bytes picture = bytes("JPEG");
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    ASSERT_TRUE(tree.ensureFolder(inSave("job\\item")));
    std::filesystem::remove(folder.native("save/job/item"));
    plantLink(folder.native("elsewhere"), folder.native("save/job/item"));

    EXPECT_TRUE(tree.ensureFolder(inSave("job\\item"))) << "answered from memory";
    EXPECT_FALSE(tree.writeFile(inSave("job\\item\\1.jpg"), {&picture}));
    PartFile part = tree.startPartFile(inSave("job\\item\\2.jpg"));
    EXPECT_EQ(part.fd, -1);
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});
    // The failed write made the tree look again.
    EXPECT_FALSE(tree.ensureFolder(inSave("job\\item")));
}

TEST_F(FolderTreeTest, AFolderRemovedDuringAJobIsMadeAgainOnceAWriteMissedIt) {
    const Bytes picture = bytes("JPEG");
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    ASSERT_TRUE(tree.ensureFolder(inSave("job\\desc")));
    std::filesystem::remove_all(folder.native("save/job/desc"));

    EXPECT_EQ(tree.writeFileWithReason(inSave("job\\desc\\1.jpg"), {&picture}),
              WriteFailure::noFolder);
    EXPECT_TRUE(tree.ensureFolder(inSave("job\\desc")));
    EXPECT_TRUE(tree.writeFile(inSave("job\\desc\\1.jpg"), {&picture}));
    EXPECT_EQ(readNativeFile(folder.native("save/job/desc/1.jpg")), "JPEG");
}

// A folder asked for before it is made (as a picture fetched ahead asks) takes files once it
// is; one removed after the tree wrote into it is made again as well.
TEST_F(FolderTreeTest, FoldersAskedForEarlyOrRemovedLateFollowTheDisk) {
    const Bytes picture = bytes("JPEG");
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    EXPECT_LT(tree.startPartFile(inSave("job\\item\\1.jpg")).fd, 0);
    EXPECT_FALSE(tree.fileExists(inSave("job\\item\\1.jpg")));
    ASSERT_TRUE(tree.ensureFolder(inSave("job\\item")));
    EXPECT_TRUE(tree.writeFile(inSave("job\\item\\1.jpg"), {&picture}));
    EXPECT_TRUE(tree.fileExists(inSave("job\\item\\1.jpg")));

    std::filesystem::remove_all(folder.native("save/job/item"));
    EXPECT_FALSE(tree.fileExists(inSave("job\\item\\1.jpg")));
    EXPECT_EQ(tree.writeFileWithReason(inSave("job\\item\\2.jpg"), {&picture}),
              WriteFailure::noFolder);
    EXPECT_TRUE(tree.ensureFolder(inSave("job\\item")));
    EXPECT_TRUE(tree.writeFile(inSave("job\\item\\2.jpg"), {&picture}));
    EXPECT_EQ(names("save/job/item"), std::vector<std::string>{"2.jpg"});
}

// A body fetched ahead of its folder waits in another one and moves in whole under its name once
// the folder is there: a link of that name is replaced, not followed; with no folder it goes.
TEST_F(FolderTreeTest, APartFileMadeElsewhereMovesInUnderItsName) {
    const std::uint8_t body[] = {'J', 'P', 'G'};
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    PartFile early = tree.startPartFile(inSave("job\\spare.jpg"));
    ASSERT_GE(early.fd, 0);
    ASSERT_TRUE(writePart(early, body, sizeof body));
    closePartFile(early);
    PartFile lost = tree.startPartFile(inSave("job\\spare.jpg"));
    ASSERT_GE(lost.fd, 0);
    closePartFile(lost);
    ASSERT_TRUE(tree.ensureFolder(inSave("job\\item")));
    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/job/item/1.jpg"));

    EXPECT_EQ(finishPartFileAt(early, tree, inSave("job\\item\\1.jpg")), WriteFailure::none);
    EXPECT_EQ(finishPartFileAt(lost, tree, inSave("job\\gone\\1.jpg")), WriteFailure::noFolder);

    EXPECT_EQ(readNativeFile(folder.native("save/job/item/1.jpg")), "JPG");
    EXPECT_EQ(readNativeFile(folder.native("elsewhere/secret.txt")), "SECRET");
    EXPECT_EQ(names("save/job"), std::vector<std::string>{"item"});
}

// The folders of a path are converted once and joined to its last name: a second byte that
// looks like a backslash (昞 is 95 5C in GBK) must not be taken for the folders' end.
TEST_F(FolderTreeTest, FoldersAreSplitFromTheNameAtARealSeparator) {
    const Bytes picture = bytes("JPEG");
    const Text odd = textOfUtf8("昞");
    ASSERT_TRUE(tree.ensureFolder(inSave(odd)));
    ASSERT_TRUE(tree.ensureFolder(inSave(odd + "\\" + odd)));
    for (const Text& name : {odd + ".jpg", textOfUtf8("主图") + odd + ".jpg"}) {
        EXPECT_TRUE(tree.writeFile(inSave(odd + "\\" + name), {&picture}));
        EXPECT_TRUE(tree.writeFile(inSave(odd + "\\" + odd + "\\" + name), {&picture}));
    }
    EXPECT_EQ(names("save/昞"), (std::vector<std::string>{"主图昞.jpg", "昞", "昞.jpg"}));
    EXPECT_EQ(names("save/昞/昞"), (std::vector<std::string>{"主图昞.jpg", "昞.jpg"}));
}

TEST_F(FolderTreeTest, AFileReadBackIsNeverALink) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    writeNativeFile(folder.native("save/job/own.html"), "OWN");
    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/job/planted.html"));

    EXPECT_EQ(tree.readFile(inSave("job\\own.html")).bytes, bytes("OWN"));
    if (!isSymlink(folder.native("save/job/planted.html"))) {
        GTEST_SKIP() << "this system shows the link to a file as the file (wine)";
    }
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

TEST_F(FolderTreeTest, AnAppendAddsAtTheEndAndNeverWritesThroughALink) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    const Bytes first = bytes("one\n");
    const Bytes second = bytes("two\n");

    {
        AppendingFile file;
        ASSERT_EQ(tree.openToAppend(inSave("job\\.record"), file), WriteFailure::none);
        EXPECT_EQ(file.append(first, true), WriteFailure::none);
        // In the file for a reader at once, before any wait for the disk.
        EXPECT_EQ(file.append(second, false), WriteFailure::none);
        EXPECT_EQ(readNativeFile(folder.native("save/job/.record")), "one\ntwo\n");
    }
    // Opened again, it adds to what is there.
    AppendingFile again;
    ASSERT_EQ(tree.openToAppend(inSave("job\\.record"), again), WriteFailure::none);
    EXPECT_EQ(again.append(first, true), WriteFailure::none);
    again.close();
    EXPECT_FALSE(again.isOpen());
    EXPECT_NE(again.append(second, true), WriteFailure::none);
    EXPECT_EQ(readNativeFile(folder.native("save/job/.record")), "one\ntwo\none\n");

    plantLink(folder.native("elsewhere/secret.txt"), folder.native("save/job/planted"));
    plantLink(folder.native("elsewhere"), folder.native("save/linked"));
    AppendingFile refused;
    // Wine shows a link to a file as the file itself.
    if (isSymlink(folder.native("save/job/planted"))) {
        EXPECT_NE(tree.openToAppend(inSave("job\\planted"), refused), WriteFailure::none);
        EXPECT_FALSE(refused.isOpen());
    }
    EXPECT_NE(tree.openToAppend(inSave("linked\\new"), refused), WriteFailure::none);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(readNativeFile(folder.native("elsewhere/secret.txt")), "SECRET");
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});
}

// A body fetched ahead is read back as text straight from its part file: the same text as
// its bytes give, cut at the first zero byte, and the count of all its bytes; the cap of a read
// for what a body names refuses a larger one without reading it.
TEST_F(FolderTreeTest, APartFileReadsBackAsTheTextOfItsBytes) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    std::string large(300000, 'x');
    large[299990] = '\0';
    const std::vector<std::string> bodies = {"", "<title>page</title>", std::string("ab\0cd", 5),
                                             std::string(1, '\0'), large};
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.size());
        PartFile part = tree.startPartFile(inSave("job\ahead"));
        ASSERT_GE(part.fd, 0);
        ASSERT_TRUE(
            writePart(part, reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        closePartFile(part);
        const TextContent text = readPartFileAsText(part);
        EXPECT_EQ(text.failure, ReadFailure::None);
        EXPECT_EQ(text.bytes, body.size());
        EXPECT_EQ(text.text, textOfBytes(readPartFile(part).bytes));
        EXPECT_EQ(readPartFile(part, 4).failure,
                  body.size() > 4 ? ReadFailure::TooLarge : ReadFailure::None);
        discardPartFile(part);
        EXPECT_EQ(readPartFileAsText(part).failure, ReadFailure::Missing);
    }
}

// A part file stays with the folder it was started in: a folder swapped for a link while the
// body arrives sends neither the finished file nor a new part file through the link. On POSIX
// the tree holds the folder it walked to, so it goes on there, wherever it was moved.
TEST_F(FolderTreeTest, APartFileIsPutInPlaceInItsOwnFolderWhateverItsPathLeadsToLater) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    const std::uint8_t body[] = {'J', 'P', 'G'};
    PartFile kept = tree.startPartFile(inSave("job\\1.jpg"));
    ASSERT_GE(kept.fd, 0);
    ASSERT_TRUE(writePart(kept, body, sizeof body));
    PartFile dropped = tree.startPartFile(inSave("job\\2.jpg"));
    ASSERT_GE(dropped.fd, 0);
    EXPECT_EQ(readPartFile(kept).bytes, bytes("JPG"));

    const bool swapped =
        ::rename(folder.native("save/job").c_str(), folder.native("save/moved").c_str()) == 0;
#ifdef _WIN32
    // The folders on its way are held open with the part file, so the swap itself is refused;
    // wine does not hold a folder against renaming.
    if (swapped) GTEST_SKIP() << "this system renames a folder that is held open (wine)";
    EXPECT_EQ(finishPartFile(kept, inSave("job\\1.jpg")), WriteFailure::none);
    discardPartFile(dropped);
    EXPECT_EQ(readNativeFile(folder.native("save/job/1.jpg")), "JPG");
    EXPECT_EQ(names("save/job"), std::vector<std::string>{"1.jpg"});
    ASSERT_EQ(::rename(folder.native("save/job").c_str(), folder.native("save/moved").c_str()), 0);
    plantLink(folder.native("elsewhere"), folder.native("save/job"));
#else
    ASSERT_TRUE(swapped);
    plantLink(folder.native("elsewhere"), folder.native("save/job"));

    EXPECT_EQ(finishPartFile(kept, inSave("job\\1.jpg")), WriteFailure::none);
    discardPartFile(dropped);
    EXPECT_EQ(readNativeFile(folder.native("save/moved/1.jpg")), "JPG");
    EXPECT_EQ(names("save/moved"), std::vector<std::string>{"1.jpg"});
#endif
    PartFile later = tree.startPartFile(inSave("job\\3.jpg"));
#ifdef _WIN32
    EXPECT_LT(later.fd, 0);
    EXPECT_NE(partFailure(later), WriteFailure::none);
#else
    ASSERT_GE(later.fd, 0);
    EXPECT_EQ(finishPartFile(later, inSave("job\\3.jpg")), WriteFailure::none);
    EXPECT_EQ(names("save/moved"), (std::vector<std::string>{"1.jpg", "3.jpg"}));
#endif
    EXPECT_EQ(names("elsewhere"), std::vector<std::string>{"secret.txt"});
}

// For as long as it lives, no file may go without a name, as on a file system that has no such
// files (on Windows there are none).
class UnnamedFilesRefused {
public:
    UnnamedFilesRefused() { os::refuseUnnamedFiles(true); }
    ~UnnamedFilesRefused() { os::refuseUnnamedFiles(false); }
    UnnamedFilesRefused(const UnnamedFilesRefused&) = delete;
    UnnamedFilesRefused& operator=(const UnnamedFilesRefused&) = delete;
};

bool writeText(PartFile& part, const std::string& text);

// Where files can have no name, a part file shows no entry until it is put in place. Where the
// file system refuses them, it is written under a temporary name beside its target instead; the
// tree asks once and keeps to the answer, another tree asks again.
TEST_F(FolderTreeTest, WhereNoFileGoesWithoutANameAPartFileIsNamedUntilPutInPlace) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    const auto partsShown = [this] {
        int shown = 0;
        for (const std::string& name : names("save/job")) shown += pidOfPartFileName(name) != 0;
        return shown;
    };
    {
        const UnnamedFilesRefused refused;
        PartFile part = tree.startPartFile(inSave("job\\1.jpg"));
        ASSERT_GE(part.fd, 0);
        EXPECT_EQ(partsShown(), 1);
        ASSERT_TRUE(writeText(part, "JPG"));
        closePartFile(part);
        EXPECT_EQ(readPartFile(part).bytes, bytes("JPG"));
        EXPECT_EQ(finishPartFile(part, inSave("job\\1.jpg")), WriteFailure::none);
    }
    PartFile remembered = tree.startPartFile(inSave("job\\2.jpg"));
    ASSERT_GE(remembered.fd, 0);
    EXPECT_EQ(partsShown(), 1) << "the tree was refused once";
    const FolderTree fresh(at("save"));
    PartFile asked = fresh.startPartFile(inSave("job\\3.jpg"));
    ASSERT_GE(asked.fd, 0);
#ifdef _WIN32
    EXPECT_EQ(partsShown(), 2);
#else
    EXPECT_EQ(partsShown(), 1) << "a new tree asks again, and is given a file with no name";
#endif
    ASSERT_TRUE(writeText(remembered, "2") && writeText(asked, "3"));
    EXPECT_EQ(finishPartFile(remembered, inSave("job\\2.jpg")), WriteFailure::none);
    EXPECT_EQ(finishPartFile(asked, inSave("job\\3.jpg")), WriteFailure::none);

    EXPECT_EQ(names("save/job"), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(readNativeFile(folder.native("save/job/2.jpg")), "2");
    EXPECT_EQ(readNativeFile(folder.native("save/job/3.jpg")), "3");
}

// Put in place where something has its name (a continued job's file, a planted link), a part
// file does as a rename: a file or a link is replaced, never followed, and a folder is not;
// nothing else is left. The same with a file with no name and with a named one, put in place
// at once or closed first (as a body fetched ahead is).
TEST_F(FolderTreeTest, APartFileReplacesWhatHasItsNameAsARenameDoes) {
    int round = 0;
    for (const bool named : {false, true}) {
        for (const bool closedFirst : {false, true}) {
            SCOPED_TRACE(std::string(named ? "named" : "no name") +
                         (closedFirst ? ", closed first" : ""));
            std::optional<UnnamedFilesRefused> refused;
            if (named) refused.emplace();
            const FolderTree files(at("save"));
            const std::string job = "job" + std::to_string(++round);
            ASSERT_TRUE(files.ensureFolder(inSave(textOfUtf8(job))));
            const std::string place = "save/" + job + "/";
            writeNativeFile(folder.native(place + "file.jpg"), "OLD");
            plantLink(folder.native("elsewhere/secret.txt"), folder.native(place + "link.jpg"));
            ASSERT_TRUE(makeNativeFolder(folder.native(place + "folder.jpg")));
            writeNativeFile(folder.native(place + "folder.jpg/inside.jpg"), "INSIDE");
            const std::pair<const char*, WriteFailure> cases[] = {
                {"file.jpg", WriteFailure::none},
                {"link.jpg", WriteFailure::none},
                {"folder.jpg", WriteFailure::other},
                {"new.jpg", WriteFailure::none},
            };
            for (const auto& [name, failure] : cases) {
                const Text path = inSave(textOfUtf8(job + "\\" + name));
                PartFile part = files.startPartFile(path);
                ASSERT_TRUE(writeText(part, "NEW")) << name;
                if (closedFirst) closePartFile(part);
                EXPECT_EQ(finishPartFile(part, path), failure) << name;
            }
            EXPECT_EQ(readNativeFile(folder.native(place + "file.jpg")), "NEW");
            EXPECT_FALSE(isSymlink(folder.native(place + "link.jpg")));
            EXPECT_EQ(readNativeFile(folder.native(place + "link.jpg")), "NEW");
            EXPECT_EQ(readNativeFile(folder.native("elsewhere/secret.txt")), "SECRET");
            EXPECT_EQ(readNativeFile(folder.native(place + "folder.jpg/inside.jpg")), "INSIDE");
            EXPECT_EQ(readNativeFile(folder.native(place + "new.jpg")), "NEW");
            EXPECT_EQ(names(place),
                      (std::vector<std::string>{"file.jpg", "folder.jpg", "link.jpg", "new.jpg"}));
        }
    }
}

#ifndef _WIN32
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}
#endif

// Bodies fetched ahead of their folder wait in the job folder, closed, and move in whole once
// the folder is there (over a continued job's file too), or leave nothing when thrown away. They
// wait with no name, each holding a descriptor, but only so many: past that they wait named, so
// that a line with thousands fetched ahead does not run out of descriptors.
TEST_F(FolderTreeTest, BodiesFetchedAheadWaitClosedAndMoveInWholeLater) {
    ASSERT_TRUE(tree.ensureFolder(inSave("job")));
    constexpr int kBodies = 400;
#ifndef _WIN32
    const std::size_t openBefore = openDescriptors();
#endif
    std::vector<PartFile> waiting;
    for (int i = 0; i < kBodies; ++i) {
        PartFile part = tree.startPartFile(inSave("job\\spare.jpg"));
        ASSERT_GE(part.fd, 0) << i;
        ASSERT_TRUE(writeText(part, "body " + std::to_string(i)));
        closePartFile(part);
        waiting.push_back(std::move(part));
    }
#ifndef _WIN32
    EXPECT_LT(openDescriptors() - openBefore, std::size_t{kBodies / 2});
#endif
    EXPECT_EQ(readPartFile(waiting.front()).bytes, bytes("body 0"));
    EXPECT_EQ(readPartFile(waiting.back()).bytes, bytes("body " + std::to_string(kBodies - 1)));
    ASSERT_TRUE(tree.ensureFolder(inSave("item")));
    writeNativeFile(folder.native("save/item/0.jpg"), "OLD");

    std::vector<std::string> kept;
    for (int i = 0; i < kBodies; ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        if (i % 10 == 9) {
            discardPartFile(waiting[static_cast<std::size_t>(i)]);
            continue;
        }
        kept.push_back(name);
        EXPECT_EQ(finishPartFileAt(waiting[static_cast<std::size_t>(i)], tree,
                                   inSave(textOfUtf8("item\\" + name))),
                  WriteFailure::none)
            << name;
    }

    EXPECT_TRUE(names("save/job").empty()) << "nothing waits any more";
    std::vector<std::string> saved = names("save/item");
    std::sort(saved.begin(), saved.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(saved, kept);
    for (int i : {0, 1, kBodies / 2, kBodies - 2}) {
        EXPECT_EQ(readNativeFile(folder.native("save/item/" + std::to_string(i) + ".jpg")),
                  "body " + std::to_string(i));
    }
#ifndef _WIN32
    EXPECT_LE(openDescriptors(), openBefore + 2) << "the two folders the tree holds, no more";
#endif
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
    const NamedPipe pipe(folder);
    ASSERT_TRUE(pipe.made());
    writeNativeFile(folder.native("ten.csv"), "0123456789");
    plantLink(folder.native("ten.csv"), folder.native("link.csv"));
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("shop")));

    EXPECT_EQ(readUserFile(pipe.text()).failure, ReadFailure::NotARegularFile);
#ifndef _WIN32
    EXPECT_EQ(readUserFile("/dev/zero").failure, ReadFailure::NotARegularFile);
    EXPECT_EQ(FolderTree(folder.text()).readFile(pipe.text()).failure,
              ReadFailure::NotARegularFile);
#endif
    EXPECT_EQ(readUserFile(at("shop")).failure, ReadFailure::NotARegularFile);
    EXPECT_EQ(readUserFile(at("missing.csv")).failure, ReadFailure::Missing);
    EXPECT_EQ(readUserFile(at("ten.csv"), 9).failure, ReadFailure::TooLarge);
    EXPECT_TRUE(readUserFile(at("ten.csv"), 9).bytes.empty());
    EXPECT_EQ(readUserFile(at("ten.csv"), 10).bytes, bytes("0123456789"));
    EXPECT_EQ(readUserFile(at("link.csv")).bytes, bytes("0123456789"));
    EXPECT_TRUE(readFile(pipe.text()).empty());
    EXPECT_EQ(FolderTree(folder.text()).readFile(at("shop")).failure, ReadFailure::NotARegularFile);
}

// A run that had this process's number before it (process 1 of a container, a number wine
// gives again) has ended: its files go although the number runs, and this run's own stay.
TEST_F(FilesTest, AFolderWrittenAgainLosesTheTemporaryFilesOfAKilledRun) {
    ASSERT_TRUE(ensureFolder(at("shop")));
    const LiveProcess running;
    const std::string pid = std::to_string(ownPid());
    const std::string dead = ".lansong-" + std::to_string(endedPid()) + "-0badf00d-3.part";
    const std::string deadOlder = ".lansong-" + std::to_string(endedPid()) + "-3.part";
    const std::string sameNumber = ".lansong-" + pid + "-0badf00d-3.part";
    const std::string sameNumberOlder = ".lansong-" + pid + "-9999.part";
    const std::string own = partFileName(ownPid());
    const std::string live = ".lansong-" + std::to_string(running.pid()) + "-0badf00d-1.part";
    const std::vector<std::string> gone = {dead, deadOlder, sameNumber, sameNumberOlder};
    const std::vector<std::string> kept = {
        own, live, "lansong-1-1.part", ".lansong-x-1.part", ".lansong-1-BADF00D0-1.part", "a.jpg"};
    for (const std::vector<std::string>& names : {gone, kept}) {
        for (const std::string& name : names)
            writeNativeFile(folder.native("shop/" + name), "part");
    }

    EXPECT_TRUE(ensureFolder(at("shop")));

    for (const std::string& name : gone) {
        EXPECT_FALSE(nativeExists(folder.native("shop/" + name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(nativeExists(folder.native("shop/" + name))) << name;
    }
}

// A job folder found again (a later job of the same name, a continued one) holds a killed run's
// files in its item folders' section folders: two levels down are looked at, not further.
TEST_F(FilesTest, AFolderFoundAgainLosesAKilledRunsFilesTwoLevelsDown) {
    const std::string dead = ".lansong-" + std::to_string(endedPid()) + "-3.part";
    ASSERT_TRUE(makeNativeFolder(folder.native("job")));
    for (const char* level : {"job/item", "job/item/section", "job/item/section/deeper"}) {
        ASSERT_TRUE(makeNativeFolder(folder.native(level)));
        writeNativeFile(folder.native(std::string(level) + "/" + dead), "part");
    }

    EXPECT_TRUE(FolderTree(folder.text()).ensureFolder(at("job")));

    EXPECT_FALSE(nativeExists(folder.native("job/item/" + dead)));
    EXPECT_FALSE(nativeExists(folder.native("job/item/section/" + dead)));
    EXPECT_TRUE(nativeExists(folder.native("job/item/section/deeper/" + dead)));
}

#ifndef _WIN32
// Out of inodes, a file system says "no space" for a new file and a new folder; a folder that
// could not be made then shows as a missing one. Both are named for what they are, apart from a
// disk whose blocks are used up. A small tmpfs of its own shows it; where the system refuses
// to mount one (no privilege), the test is skipped.
TEST_F(FilesTest, OutOfInodesIsToldApartFromAFullDiskAndAMissingFolder) {
    const std::string tiny = folder.native("tiny");
    ASSERT_TRUE(makeNativeFolder(tiny));
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=64k,nr_inodes=8") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{tiny};
    const FolderTree tree(at("tiny"));
    const Bytes picture = bytes("JPEG");

    const Bytes tooLarge(256 * 1024, 'x');
    EXPECT_EQ(tree.writeFileWithReason(at("tiny\\large.jpg"), {&tooLarge}), WriteFailure::diskFull);
    for (int i = 0; i < 100 && tree.createFolder(at("tiny\\" + std::to_string(i))); ++i) {
    }

    EXPECT_EQ(tree.writeFileWithReason(at("tiny\\1.jpg"), {&picture}), WriteFailure::noInodes);
    EXPECT_FALSE(tree.ensureFolder(at("tiny\\item")));
    EXPECT_EQ(tree.writeFileWithReason(at("tiny\\item\\1.jpg"), {&picture}),
              WriteFailure::noInodes);
    PartFile inTree = tree.startPartFile(at("tiny\\item\\2.jpg"));
    EXPECT_EQ(partFailure(inTree), WriteFailure::noInodes);
    EXPECT_EQ(finishPartFile(inTree, at("tiny\\item\\2.jpg")), WriteFailure::noInodes);
    PartFile plain = startPartFile(at("tiny\\3.jpg"));
    EXPECT_EQ(partFailure(plain), WriteFailure::noInodes);
    discardPartFile(plain);
}
#endif

// --- part files, copies and what a folder holds ---------------------------------------------

bool writeText(PartFile& part, const std::string& text) {
    return writePart(part, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST_F(FilesTest, APartFileIsPutInPlaceWholeOrLeavesNothing) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.native("taken")));
    struct Case {
        const char* name;
        std::function<bool(PartFile&)> steps;
        WriteFailure failure;
        const char* content;  // nullptr: no file of that name
    };
    const Case cases[] = {
        {"written.jpg", [](PartFile& p) { return writeText(p, "JPEG"); }, WriteFailure::none,
         "JPEG"},
        {"empty.jpg", [](PartFile&) { return true; }, WriteFailure::none, ""},
        {"rewound.jpg",
         [](PartFile& p) {
             return writeText(p, "half a bo") && rewindPart(p) && writeText(p, "whole");
         },
         WriteFailure::none, "whole"},
        // As a transfer fetched ahead is: closed first, put in place later.
        {"closed.jpg",
         [](PartFile& p) {
             const bool written = writeText(p, "JPEG");
             closePartFile(p);
             return written && p.fd < 0;
         },
         WriteFailure::none, "JPEG"},
        {"taken", [](PartFile& p) { return writeText(p, "x"); }, WriteFailure::other, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartFile part = startPartFile(at(c.name));
        ASSERT_GE(part.fd, 0);
        ASSERT_TRUE(c.steps(part));
        EXPECT_EQ(finishPartFile(part, at(c.name)), c.failure);
        if (c.content != nullptr) {
            EXPECT_EQ(readNativeFile(folder.native(c.name)), c.content);
        }
    }
    EXPECT_TRUE(names("taken").empty());

    PartFile thrown = startPartFile(at("thrown.jpg"));
    ASSERT_TRUE(writeText(thrown, "JPEG"));
    discardPartFile(thrown);

    PartFile nowhere = startPartFile(at("missing\\1.jpg"));
    EXPECT_LT(nowhere.fd, 0);
    EXPECT_FALSE(writeText(nowhere, "x"));
    EXPECT_EQ(partFailure(nowhere), WriteFailure::noFolder);
    EXPECT_EQ(finishPartFile(nowhere, at("missing\\1.jpg")), WriteFailure::noFolder);

    EXPECT_EQ(names(), (std::vector<std::string>{"closed.jpg", "empty.jpg", "rewound.jpg", "taken",
                                                 "written.jpg"}))
        << "no temporary file is left";
}

TEST_F(FilesTest, CopyFileCopiesWholeOrNothing) {
    std::string content(200000, '\0');  // more than one read
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    writeNativeFile(folder.native("from.bin"), content);

    EXPECT_TRUE(copyFile(at("from.bin"), at("to.bin")));
    EXPECT_EQ(readNativeFile(folder.native("to.bin")), content);
    EXPECT_FALSE(copyFile(at("missing.bin"), at("other.bin")));
    EXPECT_FALSE(copyFile(at("from.bin"), at("missing\\to.bin")));
    EXPECT_EQ(names(), (std::vector<std::string>{"from.bin", "to.bin"}));
}

TEST_F(FilesTest, AFolderHoldsFilesWhenAnythingButAFolderIsInIt) {
    makeNativeFolder(folder.native("empty"));
    makeNativeFolder(folder.native("folders/a/b"));
    makeNativeFolder(folder.native("deeper/sub"));
    writeNativeFile(folder.native("deeper/sub/1.jpg"), "x");
    makeNativeFolder(folder.native("file"));
    writeNativeFile(folder.native("file/1.jpg"), "x");
    makeNativeFolder(folder.native("link"));
    plantLink(folder.native("folders"), folder.native("link/to folders"));

    const std::pair<const char*, bool> cases[] = {
        {"missing", false}, {"empty", false}, {"folders", false}, {"deeper", false},
        {"file", true},     {"file\\", true}, {"link", true},
    };
    for (const auto& [name, holds] : cases) {
        EXPECT_EQ(folderHoldsFiles(at(name)), holds) << name;
    }
}

}  // namespace
}  // namespace lansong
