// Reading a job folder's record for the job that runs again (see job_to_continue.h): its save
// folder, its latest job with a line not done, and whether its files are still as written.
#include "dispatch/job_to_continue.h"

#include <utility>
#include <vector>

#include "dispatch/line_file_recorder.h"
#include "foundation/files.h"

namespace lansong {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The folder's parent and its own name; the parent is empty when the path names none. Only a
// character of its own is a separator, never the second byte of a GBK character.
std::pair<Text, Text> parentAndName(Text path) {
    std::vector<std::size_t> starts;
    for (std::size_t p = 0; p < path.size(); p += characterLength(path, p)) starts.push_back(p);
    while (starts.size() > 1 && isSeparator(path[starts.back()])) {
        path.resize(starts.back());
        starts.pop_back();
    }
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        if (!isSeparator(path[*it])) continue;
        return {*it == 0 ? path.substr(0, 1) : path.substr(0, *it), path.substr(*it + 1)};
    }
    return {Text(), path};
}

}  // namespace

JobToContinue findJobToContinue(const Text& jobFolder, const Text& currentFolder) {
    JobToContinue found;
    const Text path =
        jobFolder == "." || jobFolder == ".\\" || jobFolder == "./" ? currentFolder : jobFolder;
    auto [parent, name] = parentAndName(path);
    if (parent.empty()) parent = currentFolder;
    if (name.empty() || name == "." || name == ".." || isSeparator(name[0])) {
        found.unnamedFolder = true;
        return found;
    }
    const FolderTree files(parent);
    const JobRecordContent content =
        readJobRecord(files, parent + "\\" + name + "\\" + jobRecordFileName());
    found.failure = content.failure;
    found.skippedEntries = content.skippedEntries;
    if (content.failure != RecordFailure::none) return found;
    found.saveFolder = parent;
    found.job = ContinuedJob{name, *jobToContinue(content), content.bytes};
    const RecordedJob& job = found.job->recorded;
    if (job.allDone()) {
        // Done by the record; the files say whether the disk still holds what it says.
        const Text folder = parent + "\\" + name + "\\";
        const auto read = [&files](const Text& file) { return files.readFile(file).bytes; };
        for (int line = 1; line <= job.lineCount() && !found.filesChanged; ++line) {
            if (const RecordedLine* recorded = job.line(line)) {
                found.filesChanged = !filesNotAsRecorded(read, folder, recorded->files).empty();
            }
        }
    }
    return found;
}

}  // namespace lansong
