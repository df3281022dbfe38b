#include "dispatch/lines_ahead.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/edge_encoding.h"
#include "jobs/job_report.h"
#include "support/clock_override.h"

namespace lansong {
namespace {

// An I/O that fetches nothing and keeps what is handed over to be fetched ahead; the files it
// holds are those named in `existing`.
class HandedOverIo final : public LineIo {
public:
    FetchResult fetch(const Text&) override { return FetchResult{}; }
    bool fileExists(const Text& path) override { return existing.count(path) > 0; }
    bool createFolder(const Text&) override { return true; }
    Bytes readFile(const Text&) override { return Bytes(); }
    FileContent readInputFile(const Text&) override { return FileContent{}; }
    WriteResult writeFile(const Text&, const Bytes&) override { return WriteResult{}; }
    bool holdsFiles(const Text&) override { return false; }
    void expectFetches(const std::vector<ExpectedFetch>& upcoming) override {
        handedOver.insert(handedOver.end(), upcoming.begin(), upcoming.end());
    }

    std::set<Text> existing;
    std::vector<ExpectedFetch> handedOver;
};

// What was handed over, one "line address -> path" each ("line address" for a body).
std::vector<std::string> shown(const std::vector<ExpectedFetch>& fetches) {
    std::vector<std::string> lines;
    for (const ExpectedFetch& fetch : fetches) {
        lines.push_back(std::to_string(fetch.line) + " " + fetch.address +
                        (fetch.path.empty() ? "" : " -> " + fetch.path));
    }
    return lines;
}

class LinesAheadTest : public ::testing::Test {
protected:
    void setLines(const TextList& lines) {
        job.lines = TextLines(lines);
        job.lineCount = static_cast<int>(lines.size());
        job.folder = "save\\job\\";
        job.options.sortedSaving = true;
    }
    // Foresees before `cursor` runs; what it handed over now.
    std::vector<std::string> foreseeAt(int cursor) {
        job.cursor = cursor;
        io.handedOver.clear();
        ahead.foresee(context);
        return shown(io.handedOver);
    }

    testing::TestClock clock;
    JobReport report;
    DownloadJob job;
    JobTally tally;
    HandedOverIo io;
    LineContext context{report, job, tally, io, clock};
    LinesAhead ahead;
};

TEST_F(LinesAheadTest, ItemPagesAndDirectPicturesWithinTheWindowAreForeseenOnce) {
    setLines({"http://shop/item.htm?id=1", "http://img/a.jpg", "http://shop/item.htm?id=3",
              "http://shop/item.htm?id=4", "http://shop/item.htm?id=5", "http://shop/item.htm?id=6",
              "", "http://img/b.jpg"});
    static_assert(LinesAhead::kItemsAhead == 3);
    // The line in hand and three item lines past it: each page as a body, each picture with
    // the file it is saved as.
    EXPECT_EQ(foreseeAt(1), (std::vector<std::string>{
                                "1 http://shop/item.htm?id=1",
                                "2 http://img/a.jpg -> save\\job\\a.jpg",
                                "3 http://shop/item.htm?id=3",
                                "4 http://shop/item.htm?id=4",
                                "5 http://shop/item.htm?id=5",
                            }));
    EXPECT_NE(ahead.planOf(1), nullptr);
    EXPECT_NE(ahead.planOf(5), nullptr);
    EXPECT_EQ(ahead.planOf(6), nullptr);
    // Nothing comes twice: the window moves on by the lines that enter it.
    EXPECT_TRUE(foreseeAt(2).empty());
    EXPECT_EQ(foreseeAt(3), (std::vector<std::string>{"6 http://shop/item.htm?id=6",
                                                      "8 http://img/b.jpg -> save\\job\\b.jpg"}));
    // The plans of the lines that have run are let go.
    EXPECT_EQ(ahead.planOf(1), nullptr);
    EXPECT_NE(ahead.planOf(6), nullptr);
}

// A direct line is foreseen only where nothing before it may write its name first.
TEST(LinesAhead, ADirectPictureWaitsForWhatMayWriteItsName) {
    struct Case {
        const char* what;
        TextList lines;
        bool sorted;
        std::vector<bool> finishedBefore;   // a continued job's lines done before; none for new
        std::vector<std::string> foreseen;  // before line 1
    };
    const Case cases[] = {
        {"a data package line before it", {"list.csv", "http://img/a.jpg"}, true, {}, {}},
        {"an unsorted item before it",
         {"http://shop/item.htm?id=1", "http://img/a.jpg"},
         false,
         {},
         {"1 http://shop/item.htm?id=1"}},
        {"a sorted item before it",
         {"http://shop/item.htm?id=1", "http://img/a.jpg"},
         true,
         {},
         {"1 http://shop/item.htm?id=1", "2 http://img/a.jpg -> save\\job\\a.jpg"}},
        {"its name twice, in any case",
         {"http://img/a.jpg", "http://other/A.jpg"},
         true,
         {},
         {"1 http://img/a.jpg -> save\\job\\a.jpg"}},
        {"a name already in the job folder", {"http://img/there.jpg"}, true, {}, {}},
        {"a name an item line writes",
         {"http://img/" + GBK_TEXT("岚松集萃") + ".jpg"},
         true,
         {},
         {}},
        {"a line a continued job finished",
         {"http://img/a.jpg", "http://img/b.jpg"},
         true,
         {true, false},
         {"2 http://img/b.jpg -> save\\job\\b.jpg"}},
    };
    for (const Case& c : cases) {
        testing::TestClock clock;
        JobReport report;
        JobTally tally;
        HandedOverIo io;
        io.existing = {"save\\job\\there.jpg"};
        DownloadJob job;
        job.lines = TextLines(c.lines);
        job.lineCount = static_cast<int>(c.lines.size());
        job.folder = "save\\job\\";
        job.cursor = 1;
        job.options.sortedSaving = c.sorted;
        job.continued = !c.finishedBefore.empty();
        job.finishedBefore = c.finishedBefore;
        LineContext context{report, job, tally, io, clock};
        LinesAhead ahead;
        ahead.foresee(context);
        EXPECT_EQ(shown(io.handedOver), c.foreseen) << c.what;
    }
}

}  // namespace
}  // namespace lansong
