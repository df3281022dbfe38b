#include "dispatch/job_record.h"

#include <algorithm>
#include <charconv>
#include <random>

#include "foundation/numbers.h"

namespace lansong {
namespace {

constexpr std::size_t kChecksumDigits = 8;
// A record holds every line of its jobs and their package records.
constexpr std::size_t kMaxRecordBytes = kMaxFileBytes;

Text escaped(const Text& field) {
    Text out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\t':
                out += "%09";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<Text> unescaped(const Text& field) {
    Text out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out += field[i];
            continue;
        }
        const Text code = field.substr(i + 1, 2);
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

Text checksumOf(const Text& payload) {
    return md5Text(Bytes(payload.begin(), payload.end())).substr(0, kChecksumDigits);
}

std::optional<int> numberOf(const Text& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
    return value;
}

// The options as seven digits, in the order of the struct.
Text textOfOptions(const JobOptions& o) {
    Text text;
    for (const bool on : {o.mainPictures, o.detailPictures, o.otherPictures, o.sortedSaving,
                          o.package, o.separatePackage, o.stripLinks, o.video}) {
        text += on ? '1' : '0';
    }
    return text;
}

std::optional<JobOptions> optionsOf(const Text& text) {
    // Records of versions before the video option hold seven.
    if ((text.size() != 7 && text.size() != 8) || text.find_first_not_of("01") != Text::npos)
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

// One entry's fields, or nullopt when the line is no whole entry.
std::optional<TextList> fieldsOf(const Text& line) {
    if (line.size() < kChecksumDigits + 1 || line[kChecksumDigits] != ' ') return std::nullopt;
    const Text payload = line.substr(kChecksumDigits + 1);
    if (checksumOf(payload) != line.substr(0, kChecksumDigits)) return std::nullopt;
    TextList fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = payload.find('\t', from);
        const auto field = unescaped(payload.substr(from, tab - from));
        if (!field) return std::nullopt;
        fields.push_back(*field);
        if (tab == Text::npos) break;
        from = tab + 1;
    }
    return fields;
}

enum class Applied { ok, damaged, newer };

RecordedJob* jobOf(std::vector<RecordedJob>& jobs, const Text& id) {
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

RecordedLine* lineOf(RecordedJob& job, const Text& number) {
    const auto line = numberOf(number);
    if (!line || *line < 1 || *line > static_cast<int>(job.lineRecords.size())) return nullptr;
    return &job.lineRecords[static_cast<std::size_t>(*line - 1)];
}

Applied apply(const TextList& f, std::vector<RecordedJob>& jobs) {
    const auto version = numberOf(f.empty() ? Text() : f[0]);
    if (!version || *version < 1 || f.size() < 3) return Applied::damaged;
    if (*version > kJobRecordVersion) return Applied::newer;
    const Text& id = f[1];
    const Text& kind = f[2];
    if (kind == "job") {
        if (f.size() < 6 || id.empty() || jobOf(jobs, id) != nullptr) return Applied::damaged;
        const auto options = optionsOf(f[4]);
        const auto count = numberOf(f[5]);
        if (!options || !count || f.size() != 6 + static_cast<std::size_t>(*count)) {
            return Applied::damaged;
        }
        RecordedJob job;
        job.id = id;
        job.startTime = f[3];
        job.options = *options;
        job.lines.assign(f.begin() + 6, f.end());
        job.lineRecords.resize(job.lines.size());
        jobs.push_back(std::move(job));
        return Applied::ok;
    }
    RecordedJob* job = jobOf(jobs, id);
    if (job == nullptr) return Applied::damaged;
    if (kind == "end") {
        job->ranToEnd = true;
        return Applied::ok;
    }
    if (f.size() < 4) return Applied::damaged;
    RecordedLine* line = lineOf(*job, f[3]);
    if (line == nullptr) return Applied::damaged;
    if (kind == "line" && f.size() == 6) {
        const auto options = optionsOf(f[4]);
        if (!options) return Applied::damaged;
        // A line that starts again (a continued job) is what it now is.
        *line = RecordedLine();
        line->started = true;
        line->options = *options;
        line->itemClockName = f[5];
        return Applied::ok;
    }
    if (kind == "done" && f.size() >= 7) {
        const auto newFiles = numberOf(f[6]);
        if ((f[4] != "finished" && f[4] != "failed") || (f[5] != "0" && f[5] != "1") || !newFiles) {
            return Applied::damaged;
        }
        line->ended = true;
        line->state = f[4] == "failed" ? LineState::failed : LineState::finished;
        line->downloadFailed = f[5] == "1";
        line->newFiles = *newFiles;
        line->packageRecords.assign(f.begin() + 7, f.end());
        return Applied::ok;
    }
    return Applied::damaged;
}

}  // namespace

const Text& jobRecordFileName() {
    static const Text name = ".lansong-job";
    return name;
}

int RecordedJob::doneLines() const {
    int done = 0;
    for (const RecordedLine& line : lineRecords) done += line.done() ? 1 : 0;
    return done;
}

JobOptions RecordedJob::optionsOfLine(int line) const {
    for (int n = std::min(line, static_cast<int>(lineRecords.size())); n >= 1; --n) {
        const RecordedLine& recorded = lineRecords[static_cast<std::size_t>(n - 1)];
        if (recorded.started) return recorded.options;
    }
    return options;
}

JobRecordContent parseJobRecord(const Bytes& bytes) {
    JobRecordContent content;
    const Text text(bytes.begin(), bytes.end());
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        const bool last = end == Text::npos || end + 1 == text.size();
        const auto fields =
            end == Text::npos ? std::nullopt : fieldsOf(text.substr(from, end - from));
        // A power cut may cut the last entry short. A file whose first entry does not read is
        // not ours; an entry damaged after it is left out, and the entries around it stand
        // each on their own checksum.
        if (!fields && last && !content.jobs.empty()) {
            content.tornTail = true;
            break;
        }
        const Applied applied = fields ? apply(*fields, content.jobs) : Applied::damaged;
        if (applied == Applied::newer || (applied == Applied::damaged && content.jobs.empty())) {
            content.failure =
                applied == Applied::newer ? RecordFailure::newer : RecordFailure::damaged;
            return content;
        }
        if (applied == Applied::damaged) ++content.skippedEntries;
        if (end == Text::npos) break;
        from = end + 1;
    }
    if (content.jobs.empty()) content.failure = RecordFailure::damaged;
    return content;
}

JobRecordContent readJobRecord(const FolderTree& files, const Text& path) {
    const FileContent file = files.readFile(path, kMaxRecordBytes);
    if (file.failure != ReadFailure::None) {
        JobRecordContent content;
        content.failure = file.failure == ReadFailure::Missing ? RecordFailure::missing
                                                               : RecordFailure::unreadable;
        return content;
    }
    return parseJobRecord(file.bytes);
}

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

bool JobRecordWriter::append(const TextList& fields, bool toDisk) {
    Text payload = textOfInt(kJobRecordVersion) + '\t' + escaped(id_);
    for (const Text& field : fields) payload += '\t' + escaped(field);
    const Text entry = checksumOf(payload) + ' ' + payload + '\n';
    const auto now = std::chrono::steady_clock::now();
    const bool sync = toDisk || now - lastSync_ >= kSyncInterval;
    if (sync) lastSync_ = now;
    // Held open from the first entry to the job's end: opening it by its path for each entry
    // cost more than the entry.
    WriteFailure failure = file_.isOpen() ? WriteFailure::none : files_.openToAppend(path_, file_);
    if (failure == WriteFailure::none)
        failure = file_.append(Bytes(entry.begin(), entry.end()), sync);
    if (firstFailure_ == WriteFailure::none) firstFailure_ = failure;
    return failure == WriteFailure::none;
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
                                 const TextList& lines) {
    TextList fields = {"job", startTime, textOfOptions(options), textOfInt(textCount(lines))};
    fields.insert(fields.end(), lines.begin(), lines.end());
    return append(fields, true);
}

bool JobRecordWriter::lineStarted(int line, const JobOptions& options, const Text& itemClockName) {
    return append({"line", textOfInt(line), textOfOptions(options), itemClockName},
                  !itemClockName.empty());
}

bool JobRecordWriter::lineEnded(const LineEnd& end, int newFiles, const TextList& packageRecords) {
    TextList fields = {"done", textOfInt(end.line), textOfState(end.state),
                       end.downloadFailed ? "1" : "0", textOfInt(newFiles)};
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
    const WriteFailure failure = file_.isOpen() ? file_.append(Bytes(), true) : WriteFailure::none;
    if (firstFailure_ == WriteFailure::none) firstFailure_ = failure;
    file_.close();
    return failure == WriteFailure::none;
}

Text newJobId() {
    std::random_device random;
    const std::uint64_t value = (std::uint64_t{random()} << 32) | random();
    static constexpr char kDigits[] = "0123456789abcdef";
    Text id;
    for (int shift = 60; shift >= 0; shift -= 4) id += kDigits[(value >> shift) & 0xF];
    return id;
}

}  // namespace lansong
