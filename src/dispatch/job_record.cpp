// The job's record (see job_record.h): its entries written with their checksums, appended and
// synced, and read back with a torn last entry dropped.
#include "dispatch/job_record.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <string_view>
#include <type_traits>

#include "foundation/numbers.h"
#include "jobs/direct_picture_worker.h"
#include "jobs/download_job.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

constexpr std::size_t kChecksumDigits = 8;

void appendEscaped(Bytes& out, std::string_view field) {
    for (const char c : field) {
        switch (c) {
            case '%':
                out.insert(out.end(), {'%', '2', '5'});
                break;
            case '\t':
                out.insert(out.end(), {'%', '0', '9'});
                break;
            case '\r':
                out.insert(out.end(), {'%', '0', 'D'});
                break;
            case '\n':
                out.insert(out.end(), {'%', '0', 'A'});
                break;
            default:
                out.push_back(static_cast<std::uint8_t>(c));
        }
    }
}

void appendPlain(Bytes& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

std::optional<Text> unescaped(std::string_view field) {
    Text out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        const std::string_view code = field.substr(i + 1, 2);
        if (code == "25") {
            out += '%';
        } else if (code == "09") {
            out += '\t';
        } else if (code == "0D") {
            out += '\r';
        } else if (code == "0A") {
            out += '\n';
        } else {
            return std::nullopt;
        }
        i += 2;
    }
    return out;
}

Text checksumOf(std::string_view payload) {
    return contentMarkOf(payload).digest;
}

template <typename Number>
std::optional<Number> numberOf(std::string_view text) {
    Number value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    if constexpr (std::is_signed_v<Number>) {
        if (value < 0) return std::nullopt;
    }
    return value;
}

// The options as eight digits, in the order of the struct.
Text textOfOptions(const JobOptions& o) {
    Text text;
    for (const bool on : {o.mainPictures, o.detailPictures, o.otherPictures, o.sortedSaving,
                          o.package, o.separatePackage, o.stripLinks, o.video}) {
        text += on ? '1' : '0';
    }
    return text;
}

std::optional<JobOptions> optionsOf(std::string_view text) {
    // Records of versions before the video option hold seven.
    if ((text.size() != 7 && text.size() != 8) ||
        text.find_first_not_of("01") != std::string_view::npos)
        return std::nullopt;
    JobOptions o;
    bool* fields[] = {&o.mainPictures, &o.detailPictures,  &o.otherPictures, &o.sortedSaving,
                      &o.package,      &o.separatePackage, &o.stripLinks,    &o.video};
    for (std::size_t i = 0; i < text.size(); ++i) *fields[i] = text[i] == '1';
    return o;
}

Text textOfState(LineState state) {
    return state == LineState::failed ? "failed" : "finished";
}

bool isDigest(std::string_view text) {
    return text.size() == kChecksumDigits &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// An entry's payload (after its checksum and space), or nullopt when the line is no whole entry.
std::optional<std::string_view> payloadOf(std::string_view line) {
    if (line.size() < kChecksumDigits + 1 || line[kChecksumDigits] != ' ') return std::nullopt;
    const std::string_view payload = line.substr(kChecksumDigits + 1);
    if (checksumOf(payload) != line.substr(0, kChecksumDigits)) return std::nullopt;
    return payload;
}

// The payload's fields from the first on, each unescaped in turn; `take` stops the walk by
// returning false. False when a field can't be unescaped.
template <typename Take>
bool eachField(std::string_view payload, Take take) {
    std::size_t from = 0;
    for (std::size_t index = 0;; ++index) {
        const std::size_t tab = payload.find('\t', from);
        auto field = unescaped(payload.substr(from, tab - from));
        if (!field) return false;
        if (!take(index, *field)) return true;
        if (tab == std::string_view::npos) return true;
        from = tab + 1;
    }
}

enum class Applied { ok, damaged, newer };

// The pointer goes into the vector and is void once another job is added.
RecordedJob* jobOf(std::vector<RecordedJob>& jobs, const Text& id) {
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

std::optional<int> lineNumberOf(const RecordedJob& job, std::string_view number) {
    const auto line = numberOf<int>(number);
    if (!line || *line < 1 || *line > job.lineCount()) return std::nullopt;
    return line;
}

// A job entry: its lines go straight into the job, one at a time.
Applied applyJob(const TextList& head, std::string_view payload, std::vector<RecordedJob>& jobs) {
    const Text& id = head[1];
    if (head.size() < 6 || id.empty() || jobOf(jobs, id) != nullptr) return Applied::damaged;
    const auto options = optionsOf(head[4]);
    const auto count = numberOf<int>(head[5]);
    if (!options || !count || *count > kMostJobLines) return Applied::damaged;
    RecordedJob job;
    job.id = id;
    job.startTime = head[3];
    job.options = *options;
    int fields = 0;
    const bool read = eachField(payload, [&](std::size_t index, Text& field) {
        ++fields;
        if (index >= 6) job.lines.add(field);
        return true;
    });
    if (!read || fields != 6 + *count) return Applied::damaged;
    job.countDone();
    jobs.push_back(std::move(job));
    return Applied::ok;
}

// A done entry's files (version 2), from field `at` on; the package records follow them.
std::optional<std::vector<RecordedFile>> filesOf(const TextList& f, std::size_t& at) {
    const auto count = at < f.size() ? numberOf<std::size_t>(f[at]) : std::nullopt;
    if (!count || *count > (f.size() - at - 1) / 3) return std::nullopt;
    std::vector<RecordedFile> files;
    files.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        const Text& path = f[at + 1 + 3 * i];
        const auto size = numberOf<std::uint64_t>(f[at + 2 + 3 * i]);
        const Text& digest = f[at + 3 + 3 * i];
        if (path.empty() || !size || !isDigest(digest)) return std::nullopt;
        files.push_back(RecordedFile{path, ContentMark{*size, digest}});
    }
    at += 1 + 3 * *count;
    return files;
}

// A run of direct lines done, each with its own file or none.
Applied applyRun(const TextList& f, RecordedJob& job) {
    const auto first = f.size() > 4 ? lineNumberOf(job, f[3]) : std::nullopt;
    if (!first || *first + static_cast<int>(f.size() - 4) - 1 > job.lineCount()) {
        return Applied::damaged;
    }
    for (std::size_t i = 4; i < f.size(); ++i) {
        std::string_view item = f[i];
        const bool kept = !item.empty() && item.front() == '=';
        if (kept) item.remove_prefix(1);
        std::optional<ContentMark> mark;
        if (item != "-") {
            const auto size =
                numberOf<std::uint64_t>(item.substr(std::min(item.size(), kChecksumDigits)));
            if (!isDigest(item.substr(0, kChecksumDigits)) || !size) return Applied::damaged;
            mark = ContentMark{*size, Text(item.substr(0, kChecksumDigits))};
        } else if (kept) {
            return Applied::damaged;
        }
        const int number = *first + static_cast<int>(i - 4);
        RecordedLine& line = job.lineToWrite(number);
        std::vector<RecordedFile> files;
        if (mark) files.push_back(RecordedFile{directLinesOwnFile(job.lines.view(number)), *mark});
        const bool started = line.started;
        const JobOptions options = line.options;
        const Text clockName = line.itemClockName;
        line = RecordedLine();
        line.started = started;
        line.options = options;
        line.itemClockName = clockName;
        line.ended = true;
        line.state = LineState::finished;
        line.newFiles = mark && !kept ? 1 : 0;
        line.files = std::move(files);
    }
    return Applied::ok;
}

Applied apply(const TextList& f, std::string_view payload, std::vector<RecordedJob>& jobs) {
    const auto version = numberOf<int>(f.empty() ? Text() : f[0]);
    if (!version || *version < 1 || f.size() < 3) return Applied::damaged;
    if (*version > kJobRecordVersion) return Applied::newer;
    const Text& id = f[1];
    const Text& kind = f[2];
    if (kind == "job") return applyJob(f, payload, jobs);
    RecordedJob* job = jobOf(jobs, id);
    if (job == nullptr) return Applied::damaged;
    if (kind == "end") {
        job->ranToEnd = true;
        return Applied::ok;
    }
    if (kind == "run" && *version >= 2) return applyRun(f, *job);
    if (f.size() < 4) return Applied::damaged;
    const auto number = lineNumberOf(*job, f[3]);
    if (!number) return Applied::damaged;
    if (kind == "line" && f.size() == 6) {
        const auto options = optionsOf(f[4]);
        if (!options) return Applied::damaged;
        // A line that starts again (a continued job) runs from now on; the files it had stay
        // to be checked.
        RecordedLine& line = job->lineToWrite(*number);
        std::vector<RecordedFile> files = std::move(line.files);
        line = RecordedLine();
        line.files = std::move(files);
        line.started = true;
        line.options = *options;
        line.itemClockName = f[5];
        return Applied::ok;
    }
    if (kind == "done" && f.size() >= 7) {
        const auto newFiles = numberOf<int>(f[6]);
        if ((f[4] != "finished" && f[4] != "failed") || (f[5] != "0" && f[5] != "1") || !newFiles) {
            return Applied::damaged;
        }
        std::size_t at = 7;
        std::vector<RecordedFile> files;
        if (*version >= 2) {
            auto read = filesOf(f, at);
            if (!read) return Applied::damaged;
            files = std::move(*read);
        }
        RecordedLine& line = job->lineToWrite(*number);
        line.ended = true;
        line.state = f[4] == "failed" ? LineState::failed : LineState::finished;
        line.downloadFailed = f[5] == "1";
        line.newFiles = *newFiles;
        line.packageRecords.assign(f.begin() + static_cast<long>(at), f.end());
        line.files = std::move(files);
        return Applied::ok;
    }
    return Applied::damaged;
}

// An entry's fields; for a job entry only those before its lines, which applyJob reads itself.
std::optional<TextList> fieldsOf(std::string_view payload) {
    TextList fields;
    const bool read = eachField(payload, [&fields](std::size_t, Text& field) {
        fields.push_back(std::move(field));
        return fields.size() < 6 || fields[2] != "job";
    });
    if (!read) return std::nullopt;
    return fields;
}

}  // namespace

const Text& jobRecordFileName() {
    static const Text name = ".lansong-job";
    return name;
}

const RecordedLine* RecordedJob::line(int n) const {
    if (n < 1 || n > static_cast<int>(slots_.size())) return nullptr;
    const std::int32_t slot = slots_[static_cast<std::size_t>(n - 1)];
    return slot < 0 ? nullptr : &records_[static_cast<std::size_t>(slot)];
}

RecordedLine& RecordedJob::lineToWrite(int n) {
    if (slots_.empty()) slots_.assign(static_cast<std::size_t>(lineCount_), -1);
    std::int32_t& slot = slots_[static_cast<std::size_t>(n - 1)];
    if (slot < 0) {
        slot = static_cast<std::int32_t>(records_.size());
        records_.emplace_back();
    }
    return records_[static_cast<std::size_t>(slot)];
}

void RecordedJob::countDone() {
    if (slots_.empty()) lineCount_ = lines.count();
    doneLines_ = 0;
    startedWith_.clear();
    for (int n = 1; n <= static_cast<int>(slots_.size()); ++n) {
        const RecordedLine* recorded = line(n);
        if (recorded == nullptr) continue;
        doneLines_ += recorded->done() ? 1 : 0;
        if (recorded->started) startedWith_[n] = recorded->options;
    }
}

JobOptions RecordedJob::optionsOfLine(int line) const {
    const auto after = startedWith_.upper_bound(line);
    return after == startedWith_.begin() ? options : std::prev(after)->second;
}

JobRecordContent parseJobRecord(const Bytes& bytes) {
    JobRecordContent content;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const bool last = end == std::string_view::npos || end + 1 == text.size();
        const auto payload =
            end == std::string_view::npos ? std::nullopt : payloadOf(text.substr(from, end - from));
        const auto fields = payload ? fieldsOf(*payload) : std::nullopt;
        // A power cut may cut the last entry short. A file whose first entry does not read is
        // not ours; an entry damaged after it is left out, and the entries around it stand
        // each on their own checksum.
        if (!fields && last && !content.jobs.empty()) {
            content.tornTail = true;
            break;
        }
        const Applied applied = fields ? apply(*fields, *payload, content.jobs) : Applied::damaged;
        if (applied == Applied::newer || (applied == Applied::damaged && content.jobs.empty())) {
            content.failure =
                applied == Applied::newer ? RecordFailure::newer : RecordFailure::damaged;
            content.jobs.clear();
            return content;
        }
        if (applied == Applied::damaged) ++content.skippedEntries;
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    if (content.jobs.empty()) content.failure = RecordFailure::damaged;
    for (RecordedJob& job : content.jobs) job.countDone();
    return content;
}

JobRecordContent readJobRecord(const FolderTree& files, const Text& path) {
    const FileContent file = files.readFile(path, kMaxJobRecordBytes);
    if (file.failure != ReadFailure::None) {
        JobRecordContent content;
        content.failure = file.failure == ReadFailure::Missing    ? RecordFailure::missing
                          : file.failure == ReadFailure::TooLarge ? RecordFailure::tooLarge
                                                                  : RecordFailure::unreadable;
        return content;
    }
    JobRecordContent content = parseJobRecord(file.bytes);
    content.bytes = file.bytes.size();
    return content;
}

// Goes by the lines, not by ranToEnd: a job that ran to its end with a failed line is still
// picked. The pointer lives only as long as the content.
const RecordedJob* jobToContinue(const JobRecordContent& content) {
    for (auto it = content.jobs.rbegin(); it != content.jobs.rend(); ++it) {
        if (!it->allDone()) return &*it;
    }
    return content.jobs.empty() ? nullptr : &content.jobs.back();
}

// Every entry is in the file at once (a killed program loses none); the disk gets them at least
// this often, and at once where a power cut would leave what can't be found again (the job's
// start and end, an item folder named by the clock). A sync per line would cost more than the
// line itself on a fast site; a lost "done" entry only runs its line again.
constexpr std::chrono::milliseconds kSyncInterval{250};

// `entry` holds room for the checksum and its space, then the payload; the checksum goes in.
bool JobRecordWriter::appendEntry(Bytes& entry, bool toDisk) {
    const std::string_view payload(
        reinterpret_cast<const char*>(entry.data()) + kChecksumDigits + 1,
        entry.size() - kChecksumDigits - 1);
    const Text checksum = checksumOf(payload);
    std::copy(checksum.begin(), checksum.end(), entry.begin());
    entry.push_back('\n');
    // Past its cap the record would not be read again: the job says so once and writes no more.
    if (full_ || written_ + entry.size() > kMaxJobRecordBytes) {
        full_ = true;
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    const bool sync = toDisk || now - lastSync_ >= kSyncInterval;
    if (sync) lastSync_ = now;
    // Held open from the first entry to the job's end: opening it by its path for each entry
    // cost more than the entry.
    WriteFailure failure = file_.isOpen() ? WriteFailure::none : files_.openToAppend(path_, file_);
    if (failure == WriteFailure::none) failure = file_.append(entry, sync);
    if (failure == WriteFailure::none) written_ += entry.size();
    if (firstFailure_ == WriteFailure::none) firstFailure_ = failure;
    return failure == WriteFailure::none;
}

bool JobRecordWriter::append(const TextList& fields, bool toDisk) {
    const bool runWritten = writeRun();
    Bytes entry(kChecksumDigits, '0');
    entry.push_back(' ');
    appendPlain(entry, textOfInt(kJobRecordVersion));
    entry.push_back('\t');
    appendEscaped(entry, id_);
    for (const Text& field : fields) {
        entry.push_back('\t');
        appendEscaped(entry, field);
    }
    return appendEntry(entry, toDisk) && runWritten;
}

bool JobRecordWriter::writeRun() {
    if (runItems_.empty()) return true;
    TextList fields = {"run", textOfInt(runFirst_)};
    fields.insert(fields.end(), runItems_.begin(), runItems_.end());
    runItems_.clear();
    return append(fields, false);
}

bool JobRecordWriter::directLineDone(int line, const std::optional<ContentMark>& file,
                                     bool newFile) {
    // A run holds lines one after another.
    bool written = true;
    if (!runItems_.empty() && runFirst_ + textCount(runItems_) != line) written = writeRun();
    const auto now = std::chrono::steady_clock::now();
    if (runItems_.empty()) {
        runFirst_ = line;
        runSince_ = now;
    }
    runItems_.push_back(!file ? Text("-")
                              : (newFile ? "" : "=") + file->digest + std::to_string(file->size));
    if (now - runSince_ >= kSyncInterval) written = writeRun() && written;
    return written;
}

JobRecordWriter::Claim JobRecordWriter::claim() {
    if (!file_.isOpen() && files_.openToAppend(path_, file_) != WriteFailure::none) {
        return Claim::failed;
    }
    // The lock is named after the id (FNV-1a), so that other jobs of the folder run on.
    std::uint64_t key = 14695981039346656037ull;
    for (const char c : id_) key = (key ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return file_.lockExclusively(key) ? Claim::claimed : Claim::heldElsewhere;
}

bool JobRecordWriter::jobStarted(const Text& startTime, const JobOptions& options,
                                 const TextLines& lines) {
    // Built in one buffer: the lines of a long list are not copied a second time on the way.
    Bytes entry;
    entry.reserve(lines.bytes() + static_cast<std::size_t>(lines.count()) + 128);
    entry.assign(kChecksumDigits, '0');
    entry.push_back(' ');
    appendPlain(entry, textOfInt(kJobRecordVersion));
    for (const Text& field :
         {id_, Text("job"), startTime, textOfOptions(options), textOfInt(lines.count())}) {
        entry.push_back('\t');
        appendEscaped(entry, field);
    }
    for (int n = 1; n <= lines.count(); ++n) {
        entry.push_back('\t');
        appendEscaped(entry, lines.view(n));
    }
    return appendEntry(entry, true);
}

bool JobRecordWriter::lineStarted(int line, const JobOptions& options, const Text& itemClockName) {
    return append({"line", textOfInt(line), textOfOptions(options), itemClockName},
                  !itemClockName.empty());
}

bool JobRecordWriter::lineEnded(const LineEnd& end, int newFiles, const TextList& packageRecords,
                                const std::vector<RecordedFile>& files) {
    TextList fields = {"done",
                       textOfInt(end.line),
                       textOfState(end.state),
                       end.downloadFailed ? "1" : "0",
                       textOfInt(newFiles),
                       std::to_string(files.size())};
    for (const RecordedFile& file : files) {
        fields.push_back(file.path);
        fields.push_back(std::to_string(file.mark.size));
        fields.push_back(file.mark.digest);
    }
    fields.insert(fields.end(), packageRecords.begin(), packageRecords.end());
    return append(fields, false);
}

bool JobRecordWriter::jobEnded() {
    const bool written = append({"end"}, true);
    file_.close();  // the job folder is the user's again
    return written;
}

bool JobRecordWriter::jobStopped() {
    // Nothing more to say: what the last entries left waiting goes to disk.
    const bool runWritten = writeRun();
    const WriteFailure failure = file_.isOpen() ? file_.append(Bytes(), true) : WriteFailure::none;
    if (firstFailure_ == WriteFailure::none) firstFailure_ = failure;
    file_.close();
    return failure == WriteFailure::none && runWritten;
}

Text directLinesOwnFile(std::string_view line) {
    return fileNameOfAddress(directPictureAddress(Text(line)));
}

Text newJobId() {
    std::random_device random;
    // Two 32-bit draws make 64 bits; the first is widened before the shift, which would otherwise
    // push its bits out.
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    static constexpr char kDigits[] = "0123456789abcdef";
    Text id;
    // Goes from the highest four bits to the lowest and keeps leading zeros, so an id always has
    // 16 digits.
    for (int shift = 60; shift >= 0; shift -= 4) id += kDigits[(value >> shift) & 0xF];
    return id;
}

}  // namespace lansong
