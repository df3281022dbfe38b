// The I/O a line's worker works through (see line_file_recorder.h): each call passed on, and each
// file the line writes or keeps noted with its size and digest.
#include "dispatch/line_file_recorder.h"

#include <utility>

namespace lansong {

std::set<Text> filesNotAsRecorded(const std::function<Bytes(const Text& path)>& read,
                                  const Text& folder, const std::vector<RecordedFile>& recorded) {
    std::set<Text> differing;
    for (const RecordedFile& file : recorded) {
        const Text path = folder + file.path;
        // A link or anything but a regular file reads as nothing, which no file was.
        if (contentMarkOf(read(path)) != file.mark) differing.insert(path);
    }
    return differing;
}

LineFileRecorder::LineFileRecorder(LineIo& inner, Text folder, Text jobsOwn, bool keptToo,
                                   const std::vector<RecordedFile>& recorded,
                                   std::set<Text> notAsRecorded)
    : inner_(inner),
      folder_(std::move(folder)),
      jobsOwn_(std::move(jobsOwn)),
      keptToo_(keptToo),
      notAsRecorded_(std::move(notAsRecorded)) {
    for (const RecordedFile& file : recorded) files_[file.path] = file.mark;
}

std::vector<RecordedFile> LineFileRecorder::files() const {
    std::vector<RecordedFile> files;
    files.reserve(files_.size());
    for (const auto& [path, mark] : files_) files.push_back(RecordedFile{path, mark});
    return files;
}

Text LineFileRecorder::ownPath(const Text& path) const {
    if (path == jobsOwn_ || path.size() <= folder_.size() ||
        path.compare(0, folder_.size(), folder_) != 0) {
        return Text();
    }
    return path.substr(folder_.size());
}

void LineFileRecorder::note(const Text& path, ContentMark mark) {
    const Text own = ownPath(path);
    if (own.empty()) return;
    // An I/O that names no digest (a test's) leaves the file to be read back.
    if (mark.digest.empty()) mark = contentMarkOf(inner_.readFile(path));
    files_[own] = std::move(mark);
    notAsRecorded_.erase(path);
}

bool LineFileRecorder::fileExists(const Text& path) {
    if (notAsRecorded_.count(path) != 0) return false;
    if (!inner_.fileExists(path)) return false;
    const Text own = ownPath(path);
    if (!keptToo_ || own.empty()) return true;
    // What a continued line keeps, it vouches for: a file the record names was checked before
    // the line began; one it does not name (its line was stopped before it ended) is read now,
    // and a link, or anything else that is no file of ours, is not taken for it.
    if (files_.count(own) != 0) return true;
    const Bytes content = inner_.readFile(path);
    if (content.empty()) return false;
    files_[own] = contentMarkOf(content);
    return true;
}

WriteResult LineFileRecorder::writeFile(const Text& path, const Bytes& content) {
    WriteResult written = inner_.writeFile(path, content);
    if (written.succeeded()) note(path, contentMarkOf(content));
    return written;
}

DownloadResult LineFileRecorder::download(const Text& address, const Text& path) {
    DownloadResult result = inner_.download(address, path);
    if (result.succeeded()) note(path, result.written);
    return result;
}

bool LineFileRecorder::copyDownload(const Text& from, const Text& path, const ContentMark& mark) {
    const bool copied = inner_.copyDownload(from, path, mark);
    if (copied) note(path, mark);
    return copied;
}

}  // namespace lansong
