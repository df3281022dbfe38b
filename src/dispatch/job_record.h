// The job's record in its job folder: enough to finish the job later. One hidden file holds the
// entries of every job started in that folder (two jobs of the same minute and line count share
// it), each entry tagged with its job's id. Entries are appended, one text line each, written
// and synced to disk at every line's start and end; each carries a checksum, so that a last
// entry torn by a kill or a power cut is told apart and dropped, and what came before stays.
//
// An entry: 8 hex digits of the MD5 of the rest, a space, then fields separated by tabs, each
// with '%', tab, CR and LF written as %25, %09, %0D, %0A. The fields: the format version, the
// job's id, the entry's kind and what the kind holds:
//   job    start time, options, line count, the lines
//   line   line number, options it runs with, clock name of its item folder (or empty)
//   done   line number, state, download failed (0/1), new files, combined package records
//   end    (the job ran to its end)
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "jobs/job_events.h"
#include "jobs/job_options.h"

namespace lansong {

inline constexpr int kJobRecordVersion = 1;

// ".lansong-job": hidden, and no file the package import looks at.
const Text& jobRecordFileName();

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

    // Finished with nothing failed: a continued job leaves it be.
    bool done() const { return ended && state == LineState::finished && !downloadFailed; }
};

struct RecordedJob {
    Text id;
    Text startTime;  // "2026-12-16 18:56", for the user
    JobOptions options;
    TextList lines;
    std::vector<RecordedLine> lineRecords;  // one per line
    bool ranToEnd = false;

    int doneLines() const;
    bool allDone() const { return doneLines() == textCount(lines); }
    // The options the line ran with; one not started runs with those of the last line that
    // started before it, or else with the job's.
    JobOptions optionsOfLine(int line) const;
};

enum class RecordFailure {
    none,
    missing,     // no record in the folder
    unreadable,  // the file can't be read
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

    // Whether this run has the job to itself, before anything is written: a job runs in one
    // process at a time. `failed` when the record can't be opened (told at the first entry).
    enum class Claim { claimed, heldElsewhere, failed };
    Claim claim();

    // False when the entry could not be put on disk.
    bool jobStarted(const Text& startTime, const JobOptions& options, const TextList& lines);
    bool lineStarted(int line, const JobOptions& options, const Text& itemClockName);
    bool lineEnded(const LineEnd& end, int newFiles, const TextList& packageRecords);
    bool jobEnded();
    // The job stops before its end (a wall): what was written goes to disk, and no end entry.
    bool jobStopped();

private:
    // `toDisk`: the entry can't wait for the next sync.
    bool append(const TextList& fields, bool toDisk);

    FolderTree files_;
    AppendingFile file_;
    Text path_;
    Text id_;
    WriteFailure firstFailure_ = WriteFailure::none;
    std::chrono::steady_clock::time_point lastSync_{};
};

// A new job's id: random, so that two starts in one folder never share one.
Text newJobId();

}  // namespace lansong
