/*
 * Checks which planned downloads are certain before a job runs, with fixed names and with names
 * given by count. A fake disk answers from each case's data whether a path exists and whether the
 * folder holds files. The certain downloads are then flattened to strings and compared with the
 * expected list, order included.
 */
#include "jobs/download_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lansong {
namespace {

// A disk of a few names, and nothing else.
class NamesOnly final : public LineIo {
public:
    NamesOnly(std::set<Text> existing, bool filesInFolder)
        : existing_(std::move(existing)), filesInFolder_(filesInFolder) {}
    FetchResult fetch(const Text&) override {
        return FetchResult{Bytes(), reasonOf(ReasonKind::refused)};
    }
    bool fileExists(const Text& path) override { return existing_.count(path) > 0; }
    bool createFolder(const Text&) override { return true; }
    Bytes readFile(const Text&) override { return Bytes(); }
    FileContent readInputFile(const Text&) override { return {}; }
    WriteResult writeFile(const Text&, const Bytes&) override { return WriteResult{}; }
    // Answers from the flag alone, whatever existing_ holds, so each case has to keep the two in
    // agreement itself.
    bool holdsFiles(const Text&) override { return filesInFolder_; }

private:
    std::set<Text> existing_;
    bool filesInFolder_;
};

// Joins address and path into one string, so that a whole plan compares with a single ==.
std::vector<Text> addressesOf(const std::vector<Download>& downloads) {
    std::vector<Text> out;
    for (const Download& d : downloads) out.push_back(d.address + " > " + d.path);
    return out;
}

TEST(DownloadPlan, OnlyDownloadsMadeWhateverCameBeforeAreCertain) {
    // Two addresses share a.jpg, and ".." can't name a file. With fixed names only the first a.jpg
    // stays; by count both do.
    const std::vector<PlannedDownload> planned = {
        {"h/a.jpg", "a.jpg"}, {"h/b.jpg", "b.jpg"}, {"x/a.jpg", "a.jpg"},
        {"h/..", ".."},       {"h/c.jpg", "c.jpg"},
    };
    struct Case {
        const char* what;
        Naming naming;
        std::set<Text> existing;
        bool filesInFolder;
        std::vector<Text> certain;
    };
    const Case cases[] = {
        {"fixed names: a name on disk, a second of one name and a name that can't be a file "
         "are left out",
         Naming::fixed,
         {"t\\b.jpg"},
         true,
         {"h/a.jpg > o\\a.jpg", "h/c.jpg > o\\c.jpg"}},
        {"by count, in a folder without files: every usable name",
         Naming::byCount,
         {},
         false,
         {"h/a.jpg > o\\a.jpg", "h/b.jpg > o\\b.jpg", "x/a.jpg > o\\a.jpg", "h/c.jpg > o\\c.jpg"}},
        {"by count, in a folder with a file: a failure could shift names onto it, so none",
         Naming::byCount,
         {"t\\z.jpg"},
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamesOnly io(c.existing, c.filesInFolder);
        EXPECT_EQ(addressesOf(certainDownloads(io, planned, "t\\", "o\\", c.naming)), c.certain);
    }
}

}  // namespace
}  // namespace lansong
