// The job's combined data package: its records, newest first, and the one file that holds them
// all. Rewriting the whole file after every item makes a job's writing grow with the square of
// its size, so while the job runs the file is written at most about once a second, and once it
// is large, only when what is new is as large again as what the file holds; the job's end (or
// an early end) writes the rest. Every write is the whole file, so the file on disk is always
// whole. Safe to use from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/text.h"
#include "jobs/line_io.h"

namespace lansong {

class CombinedPackage {
public:
    using Instant = std::chrono::steady_clock::time_point;

    struct Pacing {
        std::chrono::milliseconds minimumInterval{1000};
        // Below this size a write costs little, and the interval alone paces it.
        std::size_t smallFileBytes = std::size_t{256} << 10;
    };
    // A write for every record, as a one-item-at-a-time test wants to see it.
    static Pacing everyRecord() { return Pacing{std::chrono::milliseconds(0), SIZE_MAX}; }

    CombinedPackage() = default;
    CombinedPackage(const CombinedPackage&) = delete;
    CombinedPackage& operator=(const CombinedPackage&) = delete;

    void setPacing(Pacing pacing, std::function<Instant()> now = &std::chrono::steady_clock::now);

    // A new job: no records, nothing written yet.
    void clear();

    // Puts the record in front of the others; the file goes to `path` (the path of the latest
    // record wins). Writes when a write is due; the result is that write's.
    [[nodiscard]] WriteResult add(LineIo& io, const Text& record, const Text& path);
    // Puts back a record a run of the same job added before, as add does, without writing.
    void restore(const Text& record, const Text& path);
    // How many records it holds, and those from the `first` (0-based, oldest first) on, as
    // they were added.
    std::size_t recordCount() const;
    TextList recordsFrom(std::size_t first) const;
    // Writes what the file does not hold yet, to the latest path.
    [[nodiscard]] WriteResult flush(LineIo& io);
    Text path() const;

    // The records newest first, each followed by CR LF: what the file holds after the header.
    Text recordsText() const;
    bool empty() const;
    // Bytes written to disk since the last clear (for benchmarks).
    std::size_t bytesWritten() const;

private:
    WriteResult writeLocked(LineIo& io);
    bool dueLocked(Instant now) const;

    mutable std::mutex mutex_;
    Pacing pacing_;
    std::function<Instant()> now_ = &std::chrono::steady_clock::now;
    std::vector<Text> records_;  // oldest first
    std::size_t recordBytes_ = 0;
    std::size_t fileRecordBytes_ = 0;  // what the file on disk holds
    std::size_t bytesWritten_ = 0;
    Text path_;
    Text writtenPath_;
    bool pending_ = false;
    bool everWritten_ = false;
    Instant lastWrite_{};
};

}  // namespace lansong
