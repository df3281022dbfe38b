// What a continue trusts of a line: the files it wrote or kept, each with its size and digest.
// A line's worker works through a LineFileRecorder, which passes everything on to the job's I/O
// and notes each file the line writes below the job folder (and, in a continued job, each it
// finds there and keeps). A file the record names whose bytes are no longer those it wrote (cut
// short, emptied, replaced by a link: what a power cut or a hand leaves) is missing to the
// worker, so that it is fetched and written again.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dispatch/job_record.h"
#include "jobs/line_io.h"

namespace lansong {

// The files of `recorded` (below `folder`, the job folder ending in a separator) whose bytes are
// not those the record names, by their paths as the logic writes them (folder included).
// `read` gives a file's bytes, nothing for a link or anything but a regular file.
std::set<Text> filesNotAsRecorded(const std::function<Bytes(const Text& path)>& read,
                                  const Text& folder, const std::vector<RecordedFile>& recorded);

class LineFileRecorder final : public LineIo {
public:
    // `recorded`: what the record holds of the line's files; `notAsRecorded`: those of them that
    // did not match. `keptToo`: a continued job, whose lines keep what they find on disk.
    // `jobsOwn`: the job's own file (its combined package), no line's.
    LineFileRecorder(LineIo& inner, Text folder, Text jobsOwn, bool keptToo,
                     const std::vector<RecordedFile>& recorded, std::set<Text> notAsRecorded);

    // The line's files: the record's, with what this run wrote or kept over them.
    std::vector<RecordedFile> files() const;

    FetchResult fetch(const Text& address) override { return inner_.fetch(address); }
    TextFetchResult fetchText(const Text& address) override { return inner_.fetchText(address); }
    bool fileExists(const Text& path) override;
    bool createFolder(const Text& path) override { return inner_.createFolder(path); }
    Bytes readFile(const Text& path) override { return inner_.readFile(path); }
    FileContent readInputFile(const Text& path) override { return inner_.readInputFile(path); }
    [[nodiscard]] WriteResult writeFile(const Text& path, const Bytes& content) override;
    bool holdsFiles(const Text& folder) override { return inner_.holdsFiles(folder); }
    void expect(const std::vector<Download>& upcoming) override { inner_.expect(upcoming); }
    void expectFetches(const std::vector<ExpectedFetch>& upcoming) override {
        inner_.expectFetches(upcoming);
    }
    void expectMoreFetches(const std::vector<ExpectedFetch>& upcoming) override {
        inner_.expectMoreFetches(upcoming);
    }
    [[nodiscard]] DownloadResult download(const Text& address, const Text& path) override;
    [[nodiscard]] bool copyDownload(const Text& from, const Text& path,
                                    const ContentMark& mark) override;
    void workBelow(const Text& folder) override { inner_.workBelow(folder); }
    void metWall(const Text& address, const MetWall& wall) override {
        inner_.metWall(address, wall);
    }

private:
    // The path below the job folder; empty for a path that is no line's.
    Text ownPath(const Text& path) const;
    void note(const Text& path, ContentMark mark);

    LineIo& inner_;
    const Text folder_;
    const Text jobsOwn_;
    const bool keptToo_;
    std::map<Text, ContentMark> files_;  // by path below the job folder
    std::set<Text> notAsRecorded_;       // full paths
};

}  // namespace lansong
