/*
 * Checks when a combined package writes its file and what each write holds. Records go in through
 * add, which may write or only keep them, and flush writes what is left. RecordingIo stands in for
 * the disk and keeps each whole file it was given, while a hand-moved clock decides when the
 * pacing lets a write through. Each expected content is the header plus the records so far, newest
 * first.
 */
#include "package/combined_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/package_file.h"

namespace lansong {
namespace {

using namespace std::chrono_literals;

// Writes kept in memory, each with its path and the records it held.
class RecordingIo final : public LineIo {
public:
    FetchResult fetch(const Text&) override {
        return FetchResult{Bytes(), reasonOf(ReasonKind::refused)};
    }
    bool fileExists(const Text&) override { return false; }
    bool createFolder(const Text&) override { return true; }
    Bytes readFile(const Text&) override { return Bytes(); }
    FileContent readInputFile(const Text&) override { return {}; }
    bool holdsFiles(const Text&) override { return false; }
    // Records the attempt before deciding its result, so a write that reports a full disk also
    // counts in writes and leaves its content there.
    WriteResult writeFile(const Text& path, const Bytes& content) override {
        writes.push_back({path, std::string(content.begin(), content.end())});
        return WriteResult{failing ? reasonOf(ReasonKind::diskFull) : Reason()};
    }

    struct Write {
        Text path;
        std::string content;
    };
    std::vector<Write> writes;
    // Set by a test around the calls that are to fail; it changes the reported result only.
    bool failing = false;
};

std::string fileOf(const Text& records) {
    const Bytes content = packageFileContent(records);
    return std::string(content.begin(), content.end());
}

class CombinedPackageTest : public ::testing::Test {
protected:
    // The size limit of 100 bytes lets short records reach the large-file rule. The clock reads
    // the fixture's now, so time passes only where a test adds to it and no test has to sleep.
    CombinedPackageTest() {
        package.setPacing(CombinedPackage::Pacing{1000ms, 100}, [this] { return now; });
    }
    bool add(const Text& record, const Text& path = "job\\p.csv") {
        return package.add(io, record, path).succeeded();
    }

    RecordingIo io;
    CombinedPackage package;
    CombinedPackage::Instant now{};
};

TEST_F(CombinedPackageTest, WritesTheFirstRecordAtOnceThenAtMostOnceASecondNewestFirst) {
    EXPECT_TRUE(add("a"));
    now += 400ms;
    EXPECT_TRUE(add("b"));
    now += 400ms;
    EXPECT_TRUE(add("c"));
    // At 400 and 800 ms the interval of 1000 ms since the first write has not passed, so b and c
    // are accepted but stay in memory.
    ASSERT_EQ(io.writes.size(), 1u);
    EXPECT_EQ(io.writes[0].content, fileOf("a\r\n"));

    now += 200ms;  // a second since the first write
    EXPECT_TRUE(add("d"));
    ASSERT_EQ(io.writes.size(), 2u);
    EXPECT_EQ(io.writes[1].content, fileOf("d\r\nc\r\nb\r\na\r\n"));
    EXPECT_EQ(package.recordsText(), "d\r\nc\r\nb\r\na\r\n");

    // The job's end writes what is left, and nothing when nothing is.
    now += 10ms;
    EXPECT_TRUE(add("e"));
    // The second flush finds nothing new and still succeeds, which is why the count below is 3 and
    // not 4.
    EXPECT_TRUE(package.flush(io).succeeded());
    EXPECT_TRUE(package.flush(io).succeeded());
    ASSERT_EQ(io.writes.size(), 3u);
    EXPECT_EQ(io.writes[2].content, fileOf("e\r\nd\r\nc\r\nb\r\na\r\n"));
}

TEST_F(CombinedPackageTest, ALargeFileWaitsUntilWhatIsNewIsAsLargeAsWhatItHolds) {
    // Each record takes 60 bytes plus CR LF, 62 in all. The sums below count records only: the
    // header alone would already exceed the limit of 100.
    const Text record(60, 'r');
    EXPECT_TRUE(add(record));  // 62 bytes on disk: small, paced by the interval alone
    now += 1s;
    EXPECT_TRUE(add(record));  // 124 on disk: large from now on
    ASSERT_EQ(io.writes.size(), 2u);
    now += 1s;
    EXPECT_TRUE(add(record));  // 62 new of 124 held: not yet
    now += 1s;
    // A second passing writes nothing by itself; only a call to add or flush does.
    EXPECT_EQ(io.writes.size(), 2u);
    EXPECT_TRUE(add(record));  // 124 new: written
    EXPECT_EQ(io.writes.size(), 3u);
}

TEST_F(CombinedPackageTest, AChangedPathIsWrittenAtOnceAndAFailedWriteIsTriedAgain) {
    EXPECT_TRUE(add("a", "one\\p.csv"));
    // The clock has not moved since the first write, so the new path alone causes this one.
    EXPECT_TRUE(add("b", "two\\p.csv"));
    ASSERT_EQ(io.writes.size(), 2u);
    EXPECT_EQ(io.writes[1].path, "two\\p.csv");

    io.failing = true;
    // Lets the interval pass so that add really tries to write; otherwise it would keep c and
    // report success.
    now += 1s;
    EXPECT_FALSE(add("c", "two\\p.csv"));
    io.failing = false;
    EXPECT_TRUE(package.flush(io).succeeded());
    EXPECT_EQ(io.writes.back().content, fileOf("c\r\nb\r\na\r\n"));
}

// Guards the total bytes written. Rewriting the file for each of 1000 records would cost about 500
// times its final size, and once a second, every tenth record, about 50 times. Waiting until the
// new part equals the held part at least doubles the file each time, so the paced writes of a
// large file add up to less than twice the last of them, and the final flush adds one more.
TEST(CombinedPackage, AJobOfAThousandItemsWritesUnderThreeTimesItsFile) {
    RecordingIo io;
    CombinedPackage package;
    CombinedPackage::Instant now{};
    package.setPacing(CombinedPackage::Pacing{}, [&now] { return now; });
    const Text record(8000, 'x');  // about a real record's size
    for (int i = 0; i < 1000; ++i) {
        now += 100ms;
        ASSERT_TRUE(package.add(io, record, "p.csv").succeeded());
    }
    ASSERT_TRUE(package.flush(io).succeeded());
    std::size_t written = 0;
    for (const auto& write : io.writes) written += write.content.size();
    const std::size_t finalSize = io.writes.back().content.size();
    EXPECT_EQ(finalSize, fileOf(package.recordsText()).size());
    EXPECT_LT(written, 3 * finalSize);
}

}  // namespace
}  // namespace lansong
