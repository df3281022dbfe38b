#include "app/cli/continue_job.h"

#include <vector>

#include "dispatch/job_record.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"

namespace lansong::cli {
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

std::string why(RecordFailure failure) {
    switch (failure) {
        case RecordFailure::missing:
            return "holds no job record (" + utf8OfText(jobRecordFileName()) + ")";
        case RecordFailure::unreadable:
            return "has a job record that cannot be read";
        case RecordFailure::newer:
            return "has a job record of a newer version of lansong-cli";
        case RecordFailure::damaged:
        case RecordFailure::none:
            break;
    }
    return "has a damaged job record, or one that is not lansong's";
}

}  // namespace

std::string continueRefusal(const CliOptions& options) {
    if (!options.lines.empty()) return "--continue takes no lines: the job has its own";
    if (!options.inputFiles.empty()) return "--continue takes no -i: the job has its own lines";
    if (options.saveFolder) return "--continue takes no -o: the job stays in its folder";
    if (options.jobFlagsGiven) {
        return "--continue takes no option flags: the job keeps the options it ran with";
    }
    return {};
}

ContinueLookup lookUpContinuedJob(const std::string& folder, const Text& currentFolder) {
    ContinueLookup lookup;
    Text path = textOfNativePath(folder);
    if (path == "." || path == ".\\") path = currentFolder;
    auto [parent, name] = parentAndName(path);
    if (parent.empty()) parent = currentFolder;
    const std::string shown = "the job folder " + folder;
    if (name.empty() || name == "." || name == "..") {
        lookup.exitStatus = 2;
        lookup.message = "cannot continue: name " + shown + " by its own name";
        return lookup;
    }
    // Below the save folder no link is followed, as for everything the job writes there.
    const FolderTree files(parent);
    const JobRecordContent content =
        readJobRecord(files, parent + "\\" + name + "\\" + jobRecordFileName());
    if (content.failure != RecordFailure::none) {
        lookup.exitStatus = 2;
        lookup.message = "cannot continue: " + shown + ' ' + why(content.failure);
        return lookup;
    }
    const RecordedJob* job = jobToContinue(content);
    if (job->allDone()) {
        lookup.exitStatus = 0;
        lookup.message = "the job " + utf8OfText(job->id) + " of " + folder + " (started " +
                         utf8OfText(job->startTime) + ") has finished all its " +
                         std::to_string(textCount(job->lines)) + " lines: nothing to continue";
        return lookup;
    }
    lookup.job = ContinuedJob{name, *job};
    lookup.saveFolder = parent;
    return lookup;
}

}  // namespace lansong::cli
