// The combined package's records and when its file is written (see combined_package.h).
#include "package/combined_package.h"

#include <utility>

#include "package/package_file.h"

namespace lansong {

void CombinedPackage::setPacing(Pacing pacing, std::function<Instant()> now) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pacing_ = pacing;
    now_ = std::move(now);
}

// Pacing and clock are kept. lastWrite_ may stay old, because everWritten_ being false makes the
// next add() write at once.
void CombinedPackage::clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    records_.clear();
    recordBytes_ = 0;
    fileRecordBytes_ = 0;
    bytesWritten_ = 0;
    path_.clear();
    writtenPath_.clear();
    pending_ = false;
    everWritten_ = false;
}

WriteResult CombinedPackage::add(LineIo& io, const Text& record, const Text& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The CR LF is stored with the record, so recordBytes_ is the exact length of the file's
    // record part.
    records_.push_back(record + "\r\n");
    recordBytes_ += records_.back().size();
    path_ = path;
    pending_ = true;
    if (!dueLocked(now_())) return WriteResult{};
    return writeLocked(io);
}

void CombinedPackage::restore(const Text& record, const Text& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    records_.push_back(record + "\r\n");
    recordBytes_ += records_.back().size();
    path_ = path;
    // Makes a later flush() write the restored records even if no new one is added.
    pending_ = true;
}

std::size_t CombinedPackage::recordCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return records_.size();
}

TextList CombinedPackage::recordsFrom(std::size_t first) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    TextList records;
    for (std::size_t i = first; i < records_.size(); ++i) {
        // Takes off the CR LF that add() or restore() put on. A `first` at or past the count gives
        // an empty list.
        records.push_back(records_[i].substr(0, records_[i].size() - 2));
    }
    return records;
}

WriteResult CombinedPackage::flush(LineIo& io) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_) return WriteResult{};
    return writeLocked(io);
}

Text CombinedPackage::path() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

// The first record is written at once, so a package shows up as soon as it has a record; a
// file in another place than the last write (the save folder changed) is written at once too.
bool CombinedPackage::dueLocked(Instant now) const {
    if (!everWritten_ || path_ != writtenPath_) return true;
    if (now - lastWrite_ < pacing_.minimumInterval) return false;
    if (fileRecordBytes_ < pacing_.smallFileBytes) return true;
    // With 300 KiB of records in the file, the next write waits for 300 KiB more, then for 600. A
    // file of 100 KiB has already passed on the line above.
    return recordBytes_ - fileRecordBytes_ >= fileRecordBytes_;
}

WriteResult CombinedPackage::writeLocked(LineIo& io) {
    Text records;
    records.reserve(recordBytes_);
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) records += *it;
    const Bytes content = packageFileContent(records);
    const WriteResult written = io.writeFile(path_, content);
    // Set before the result is checked, so a failed write also waits out the interval. pending_
    // stays true then, and a later add() or flush() tries again.
    lastWrite_ = now_();
    everWritten_ = true;
    writtenPath_ = path_;
    bytesWritten_ += content.size();
    if (!written.succeeded()) return written;
    fileRecordBytes_ = recordBytes_;
    pending_ = false;
    return written;
}

Text CombinedPackage::recordsText() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    Text records;
    records.reserve(recordBytes_);
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) records += *it;
    return records;
}

bool CombinedPackage::empty() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return records_.empty();
}

std::size_t CombinedPackage::bytesWritten() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytesWritten_;
}

}  // namespace lansong
