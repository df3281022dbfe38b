// The job's record in its job folder: enough to finish the job later. One hidden file holds the
// entries of every job started in that folder (two jobs of the same minute and line count share
// it), each entry tagged with its job's id. Entries are appended, one text line each, written
// as they happen and synced to disk at least every quarter second; each carries a checksum, so
// that a last entry torn by a kill or a power cut is told apart and dropped, and what came
// before stays.
//
// An entry: 8 hex digits of the MD5 of the rest, a space, then fields separated by tabs, each
// with '%', tab, CR and LF written as %25, %09, %0D, %0A. The fields: the format version, the
// job's id, the entry's kind and what the kind holds:
//   job    start time, options, line count, the lines
//   line   line number, options it runs with, clock name of its item folder (or empty); only
//          for a line whose options differ from the line's before it, or whose item folder the
//          clock names
//   done   line number, state, download failed (0/1), new files, the number of files, each file
//          the line wrote or kept as three fields (its path below the job folder, its size, its
//          digest), then the combined package records; only for a line that is done or wrote
//          something (a line not done runs again whatever the record says)
//   run    first line number, then one field for each direct picture line from it on that is
//          done: its file's digest and size ("1a2b3c4d20480"), "=" before them for a file the
//          line found there and kept, or "-" for a line with no file of its own; the file is
//          the one the line's address names in the job folder. Gathered for at most a quarter
//          second and written as one entry: a kill that loses it only has those lines find
//          their files again.
//   end    (the job ran to its end)
// Version 1 wrote a line entry for every line and no files in its done entries; it is still read.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "foundation/content_mark.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/text_lines.h"
#include "jobs/job_events.h"
#include "jobs/job_options.h"

namespace lansong {

inline constexpr int kJobRecordVersion = 2;
// The most a record holds: past it, the job runs on but can't be continued from where it is.
inline constexpr std::size_t kMaxJobRecordBytes = kMaxFileBytes;

// ".lansong-job": hidden, and no file the package import looks at.
const Text& jobRecordFileName();

// A file that a line wrote or kept, as a continue checks it.
struct RecordedFile {
    Text path;  // below the job folder, as the logic writes paths ("a\\1.jpg")
    ContentMark mark;

    bool operator==(const RecordedFile& other) const = default;
};

// What the record tells of one line.
struct RecordedLine {
    bool started = false;
    JobOptions options;
    Text itemClockName;  // the clock's part of a clock-named item folder; empty otherwise
    bool ended = false;
    LineState state = LineState::notStarted;
    bool downloadFailed = false;
    int newFiles = 0;
    TextList packageRecords;  // what the line added to the combined package
    std::vector<RecordedFile> files;

    // Finished with nothing failed: a continued job leaves it be once its files are as written.
    bool done() const { return ended && state == LineState::finished && !downloadFailed; }
};

struct RecordedJob {
    Text id;
    Text startTime;  // "2026-12-16 18:56", for the user
    JobOptions options;
    TextLines lines;
    bool ranToEnd = false;

    // As many as `lines` held when read (the lines may be taken away for the job to run).
    int lineCount() const { return lineCount_; }
    // What the record holds of the line (1-based); null when it holds nothing.
    const RecordedLine* line(int n) const;
    // The same, made when missing, for the reader.
    RecordedLine& lineToWrite(int n);
    int doneLines() const { return doneLines_; }
    bool allDone() const { return doneLines_ == lineCount(); }
    // The options the line ran with; one not started runs with those of the last line that
    // started before it, or else with the job's.
    JobOptions optionsOfLine(int line) const;
    // Counts again which lines are done, once the reader is through.
    void countDone();

private:
    int lineCount_ = 0;
    std::vector<std::int32_t> slots_;  // per line: its index in records_, or -1
    std::vector<RecordedLine> records_;
    std::map<int, JobOptions> startedWith_;  // the lines with a line entry
    int doneLines_ = 0;
};

enum class RecordFailure {
    none,
    missing,     // no record in the folder
    unreadable,  // the file can't be read
    tooLarge,    // larger than a record can be (kMaxJobRecordBytes)
    damaged,     // not a record of ours: its first entry can't be read
    newer,       // written by a newer version of the program
};

struct JobRecordContent {
    RecordFailure failure = RecordFailure::none;
    std::vector<RecordedJob> jobs;  // in the order they started
    bool tornTail = false;          // a last entry was cut short and left out
    // Entries after the first that could not be read (their checksum, or what they name): left
    // out, so the lines they name run again.
    int skippedEntries = 0;
    std::uint64_t bytes = 0;  // the record's size
};

// Reads `path` through `files` (which refuses links below its base).
JobRecordContent readJobRecord(const FolderTree& files, const Text& path);
// The bytes as a record.
JobRecordContent parseJobRecord(const Bytes& bytes);
// The latest job that has a line not done; the latest job when all are done; null for none.
const RecordedJob* jobToContinue(const JobRecordContent& content);

// Appends a job's entries to its record.
class JobRecordWriter {
public:
    JobRecordWriter(FolderTree files, Text path, Text jobId)
        : files_(std::move(files)), path_(std::move(path)), id_(std::move(jobId)) {}

    const Text& jobId() const { return id_; }
    const Text& path() const { return path_; }
    // Why the first entry that could not be put on disk failed; none while all were.
    WriteFailure firstFailure() const { return firstFailure_; }
    // The record reached kMaxJobRecordBytes: nothing more is written to it.
    bool full() const { return full_; }
    // The record held this much before this writer's first entry (a continued job's).
    void startsAfter(std::uint64_t bytes) { written_ = bytes; }

    // Whether this run has the job to itself, before anything is written: a job runs in one
    // process at a time. `failed` when the record can't be opened (told at the first entry).
    enum class Claim { claimed, heldElsewhere, failed };
    Claim claim();

    // False when the entry could not be put on disk.
    bool jobStarted(const Text& startTime, const JobOptions& options, const TextLines& lines);
    bool lineStarted(int line, const JobOptions& options, const Text& itemClockName);
    bool lineEnded(const LineEnd& end, int newFiles, const TextList& packageRecords,
                   const std::vector<RecordedFile>& files);
    // A direct picture line done, with the mark of the file its address names (none when it
    // has none of its own); `newFile` when the line wrote it. Told in a run of such lines.
    bool directLineDone(int line, const std::optional<ContentMark>& file, bool newFile);
    bool jobEnded();
    // The job stops before its end (a wall): what was written goes to disk, and no end entry.
    bool jobStopped();

private:
    // `toDisk`: the entry can't wait for the next sync. The run gathered goes first.
    bool append(const TextList& fields, bool toDisk);
    bool appendEntry(Bytes& entry, bool toDisk);
    bool writeRun();

    FolderTree files_;
    AppendingFile file_;
    Text path_;
    Text id_;
    WriteFailure firstFailure_ = WriteFailure::none;
    std::chrono::steady_clock::time_point lastSync_{};
    std::uint64_t written_ = 0;  // bytes this writer added
    bool full_ = false;
    // The run of direct lines gathered and not yet written.
    int runFirst_ = 0;
    TextList runItems_;
    std::chrono::steady_clock::time_point runSince_{};
};

// The file a direct picture line writes, below the job folder: the name its address ends in.
Text directLinesOwnFile(std::string_view line);

// A new job's id: random, so that two starts in one folder never share one.
Text newJobId();

}  // namespace lansong
