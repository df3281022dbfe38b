// The job's record read back: what the entries hold comes back whole, whatever bytes the lines
// and package records carry, and a record cut anywhere in its last entry reads as the entries
// before it.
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
    JobRecordWriter writer(files, path(), "abc123");
    ASSERT_TRUE(writer.jobStarted("2014-03-05 08:07", options, lines));
    ASSERT_TRUE(writer.lineStarted(1, options, "2014358730"));
    ASSERT_TRUE(writer.lineEnded(LineEnd{1, LineState::finished, false}, 3, {packageRecord}));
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
    EXPECT_EQ(job.lines, lines);
    EXPECT_TRUE(job.lineRecords[0].done());
    EXPECT_EQ(job.lineRecords[0].itemClockName, "2014358730");
    EXPECT_EQ(job.lineRecords[0].newFiles, 3);
    EXPECT_EQ(job.lineRecords[0].packageRecords, TextList{packageRecord});
    EXPECT_TRUE(job.lineRecords[1].started);
    EXPECT_FALSE(job.lineRecords[1].ended);
    EXPECT_FALSE(read.tornTail);

    for (std::size_t cut = whole.size() + 1; cut < withLast.size(); ++cut) {
        SCOPED_TRACE(cut);
        const JobRecordContent torn =
            parseJobRecord(Bytes(withLast.begin(), withLast.begin() + static_cast<long>(cut)));
        ASSERT_EQ(torn.failure, RecordFailure::none);
        EXPECT_TRUE(torn.tornTail);
        ASSERT_EQ(torn.jobs.size(), 1u);
        EXPECT_TRUE(torn.jobs[0].lineRecords[0].done());
        EXPECT_FALSE(torn.jobs[0].lineRecords[1].started);
    }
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

}  // namespace
}  // namespace lansong
