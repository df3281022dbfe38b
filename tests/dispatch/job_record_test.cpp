// The job's record read back: what the entries hold comes back whole, whatever bytes the lines,
// files and package records carry; a record cut anywhere in its last entry reads as the entries
// before it; and a record an earlier version wrote is read as it was meant.
#include "dispatch/job_record.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/bytes.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::TempFolder;

class JobRecordTest : public ::testing::Test {
protected:
    Text path() const { return folder.text() + "\\" + jobRecordFileName(); }

    TempFolder folder;
    FolderTree files{folder.text()};
};

TEST_F(JobRecordTest, EntriesComeBackWholeAndATornLastEntryIsDropped) {
    JobOptions options;
    options.otherPictures = false;
    options.separatePackage = true;
    // Tabs, line ends and escapes' own character inside fields.
    const TextList lines = {"http://a/item.htm?id=1&x=%41", "two\tparts", "\r\n", ""};
    const Text packageRecord = "\"title\",\"<p>\r\n\t100%</p>\"";
    const std::vector<RecordedFile> written = {
        {"1_a\t%\\1.jpg", ContentMark{7, "0123abcd"}},
        {"1_a\\详情.html", ContentMark{123456789012, "ffffffff"}},
    };
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", options, lines));
    ASSERT_TRUE(writer.lineStarted(1, options, "2014358730"));
    ASSERT_TRUE(
        writer.lineEnded(LineEnd{1, LineState::finished, false}, 3, {packageRecord}, written));
    const std::size_t before = readJobRecord(files, path()).jobs.size();
    ASSERT_EQ(before, 1u);
    const Bytes whole = files.readFile(path()).bytes;
    ASSERT_TRUE(writer.lineStarted(2, options, ""));
    const Bytes withLast = files.readFile(path()).bytes;

    const JobRecordContent read = parseJobRecord(withLast);
    ASSERT_EQ(read.failure, RecordFailure::none);
    ASSERT_EQ(read.jobs.size(), 1u);
    const RecordedJob& job = read.jobs[0];
    EXPECT_EQ(job.id, "abc123");
    EXPECT_EQ(job.startTime, "2014-03-05 08:07");
    EXPECT_EQ(job.options, options);
    EXPECT_EQ(job.lines, TextLines(lines));
    ASSERT_NE(job.line(1), nullptr);
    EXPECT_TRUE(job.line(1)->done());
    EXPECT_EQ(job.line(1)->itemClockName, "2014358730");
    EXPECT_EQ(job.line(1)->newFiles, 3);
    EXPECT_EQ(job.line(1)->packageRecords, TextList{packageRecord});
    EXPECT_EQ(job.line(1)->files, written);
    ASSERT_NE(job.line(2), nullptr);
    EXPECT_TRUE(job.line(2)->started);
    EXPECT_FALSE(job.line(2)->ended);
    EXPECT_EQ(job.line(3), nullptr);
    EXPECT_EQ(job.doneLines(), 1);
    EXPECT_FALSE(read.tornTail);

    for (std::size_t cut = whole.size() + 1; cut < withLast.size(); ++cut) {
        SCOPED_TRACE(cut);
        const JobRecordContent torn =
            parseJobRecord(Bytes(withLast.begin(), withLast.begin() + static_cast<long>(cut)));
        ASSERT_EQ(torn.failure, RecordFailure::none);
        EXPECT_TRUE(torn.tornTail);
        ASSERT_EQ(torn.jobs.size(), 1u);
        EXPECT_TRUE(torn.jobs[0].line(1)->done());
        EXPECT_EQ(torn.jobs[0].line(2), nullptr);
    }
}

// A line that starts again keeps the files its record names, to be checked; the options of
// lines without an entry are those of the last line that started before them.
TEST_F(JobRecordTest, ALineStartedAgainKeepsItsFilesAndOptionsCarryOn) {
    JobOptions changed;
    changed.video = false;
    const std::vector<RecordedFile> written = {{"a.jpg", ContentMark{1, "00000000"}}};
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", JobOptions(), {"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_TRUE(writer.lineEnded(LineEnd{1, LineState::finished, true}, 0, {}, written));
    ASSERT_TRUE(writer.lineStarted(2, changed, ""));
    ASSERT_TRUE(writer.lineStarted(1, JobOptions(), "2014358730"));

    const JobRecordContent read = readJobRecord(files, path());
    ASSERT_EQ(read.failure, RecordFailure::none);
    const RecordedJob& job = read.jobs[0];
    EXPECT_FALSE(job.line(1)->ended);
    EXPECT_EQ(job.line(1)->files, written);
    EXPECT_EQ(job.optionsOfLine(1), JobOptions());
    EXPECT_EQ(job.optionsOfLine(2), changed);
    EXPECT_EQ(job.optionsOfLine(3), changed);
    EXPECT_EQ(job.doneLines(), 0);
}

TEST_F(JobRecordTest, AChangedByteBeforeTheLastEntryIsDamage) {
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", JobOptions(), {"a.jpg", "b.jpg"}));
    ASSERT_TRUE(writer.lineStarted(1, JobOptions(), ""));
    Bytes bytes = files.readFile(path()).bytes;
    bytes[12] ^= 1;
    EXPECT_EQ(parseJobRecord(bytes).failure, RecordFailure::damaged);
    EXPECT_EQ(parseJobRecord(Bytes()).failure, RecordFailure::damaged);
}

// Direct lines done go into runs: each line's own file with its mark, kept or new, or none; a
// line out of turn starts a new run, and any other entry writes the run before it.
TEST_F(JobRecordTest, DirectLinesDoneComeBackFromTheirRuns) {
    const TextList lines = {"http://a/p/1.jpg", "http://a/p/2.jpg_.webp", "http://a/p/3.gif",
                            "http://a/item.htm", "http://a/p/5.png"};
    const ContentMark one{20480, "0123abcd"};
    const ContentMark two{7, "ffff0000"};
    const ContentMark five{1, "00000001"};
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", JobOptions(), lines));
    ASSERT_TRUE(writer.directLineDone(1, one, true));
    ASSERT_TRUE(writer.directLineDone(2, two, false));
    ASSERT_TRUE(writer.directLineDone(3, std::nullopt, false));
    // Gathered, not yet written.
    EXPECT_EQ(readJobRecord(files, path()).jobs[0].line(1), nullptr);
    ASSERT_TRUE(writer.directLineDone(5, five, true));
    ASSERT_TRUE(writer.jobEnded());

    const JobRecordContent read = readJobRecord(files, path());
    ASSERT_EQ(read.failure, RecordFailure::none);
    const RecordedJob& job = read.jobs[0];
    EXPECT_TRUE(job.allDone() == false);
    EXPECT_EQ(job.doneLines(), 4);
    EXPECT_EQ(job.line(1)->files, (std::vector<RecordedFile>{{"1.jpg", one}}));
    EXPECT_EQ(job.line(1)->newFiles, 1);
    EXPECT_EQ(job.line(2)->files, (std::vector<RecordedFile>{{"2.jpg", two}}));
    EXPECT_EQ(job.line(2)->newFiles, 0);
    EXPECT_TRUE(job.line(3)->done());
    EXPECT_TRUE(job.line(3)->files.empty());
    EXPECT_EQ(job.line(4), nullptr);
    EXPECT_EQ(job.line(5)->files, (std::vector<RecordedFile>{{"5.png", five}}));
    EXPECT_TRUE(job.ranToEnd);
    const std::string record = testing::readNativeFile(folder.native(".lansong-job"));
    EXPECT_NE(record.find("\trun\t1\t0123abcd20480\t=ffff00007\t-\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\trun\t5\t000000011\n"), std::string::npos) << record;
}

// Past its cap the record takes no more entries, rather than become one no continue reads.
TEST_F(JobRecordTest, ARecordAtItsCapTakesNoMore) {
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", JobOptions(), {"a.jpg"}));
    writer.startsAfter(kMaxJobRecordBytes - 40);
    EXPECT_FALSE(writer.full());
    EXPECT_FALSE(writer.lineEnded(LineEnd{1, LineState::finished, false}, 1, {},
                                  {{"a.jpg", ContentMark{1, "00000000"}}}));
    EXPECT_TRUE(writer.full());
    EXPECT_FALSE(writer.jobEnded());
    const JobRecordContent read = readJobRecord(files, path());
    ASSERT_EQ(read.failure, RecordFailure::none);
    EXPECT_EQ(read.jobs[0].line(1), nullptr);
    EXPECT_FALSE(read.jobs[0].ranToEnd);
}

Text entry(const Text& payload) {
    return md5Text(bytesOfText(payload)).substr(0, 8) + " " + payload + "\n";
}

// What version 1 wrote: a line entry for every line, done entries without files.
TEST_F(JobRecordTest, ARecordOfTheFirstVersionIsRead) {
    const Text record = entry("1\tabc123\tjob\t2014-03-05 08:07\t1110101\t2\ta.jpg\tb.jpg") +
                        entry("1\tabc123\tline\t1\t1110101\t") +
                        entry("1\tabc123\tdone\t1\tfinished\t0\t1\t\"x\",\"y\"") +
                        entry("1\tabc123\tline\t2\t1110101\t") +
                        entry("1\tabc123\tdone\t2\tfailed\t0\t0");

    const JobRecordContent read = parseJobRecord(bytesOfText(record));
    ASSERT_EQ(read.failure, RecordFailure::none);
    ASSERT_EQ(read.jobs.size(), 1u);
    const RecordedJob& job = read.jobs[0];
    EXPECT_EQ(job.lines, TextLines({"a.jpg", "b.jpg"}));
    EXPECT_FALSE(job.options.separatePackage);
    EXPECT_TRUE(job.line(1)->done());
    EXPECT_EQ(job.line(1)->newFiles, 1);
    EXPECT_EQ(job.line(1)->packageRecords, TextList{"\"x\",\"y\""});
    EXPECT_TRUE(job.line(1)->files.empty());
    EXPECT_FALSE(job.line(2)->done());
    EXPECT_FALSE(job.allDone());

    // A record of a version after this one's is not guessed at.
    EXPECT_EQ(parseJobRecord(bytesOfText(entry("3\tabc123\tjob\tx\t11101011\t0"))).failure,
              RecordFailure::newer);
}

}  // namespace
}  // namespace lansong
