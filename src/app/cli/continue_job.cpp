// --continue: the job of a folder's record found again, and what a continue may be given beside
// it (see continue_job.h).
#include "app/cli/continue_job.h"

#include <filesystem>
#include <sstream>

#include "dispatch/job_record.h"
#include "dispatch/job_to_continue.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "jobs/line_steps.h"

namespace lansong::cli {
namespace {

std::string why(const JobToContinue& found, Language language) {
    const bool chinese = language == Language::chinese;
    if (found.unnamedFolder) return chinese ? "没有自己的名字" : "is not named by its own name";
    const std::string record = utf8OfText(jobRecordFileName());
    switch (found.failure) {
        case RecordFailure::missing:
            return chinese ? "中没有任务记录（" + record + "）"
                           : "holds no job record (" + record + ")";
        case RecordFailure::unreadable:
            return chinese ? "的任务记录无法读取" : "has a job record that cannot be read";
        case RecordFailure::tooLarge: {
            const std::string megabytes = std::to_string(kMaxJobRecordBytes >> 20);
            return chinese ? "的任务记录超过 " + megabytes + " MB，比任何任务写下的都大"
                           : "has a job record larger than " + megabytes +
                                 " MB, more than a job writes";
        }
        case RecordFailure::newer:
            return chinese ? "的任务记录来自更新版本的 lansong-cli"
                           : "has a job record of a newer version of lansong-cli";
        case RecordFailure::damaged:
        case RecordFailure::none:
            break;
    }
    return chinese ? "的任务记录已损坏，或不是岚松的"
                   : "has a damaged job record, or one that is not lansong's";
}

// A native path made absolute from the working folder, without "." and ".." names.
std::string absoluteNative(const std::string& native) {
    const std::u8string utf8(native.begin(), native.end());
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(utf8, error);
    if (error) return native;
    const std::u8string normal = absolute.lexically_normal().u8string();
    return std::string(normal.begin(), normal.end());
}

}  // namespace

std::string continueRefusal(const CliOptions& options, Language language) {
    const bool chinese = language == Language::chinese;
    if (!options.lines.empty()) {
        return chinese ? "--continue 不接受地址：任务有自己的地址"
                       : "--continue takes no lines: the job has its own";
    }
    if (!options.inputFiles.empty()) {
        return chinese ? "--continue 不接受 -i：任务有自己的地址"
                       : "--continue takes no -i: the job has its own lines";
    }
    if (options.saveFolder) {
        return chinese ? "--continue 不接受 -o：任务留在自己的文件夹中"
                       : "--continue takes no -o: the job stays in its folder";
    }
    if (options.jobFlagsGiven) {
        return chinese ? "--continue 不接受选项开关：任务沿用它运行时的选项"
                       : "--continue takes no option flags: the job keeps the options it ran with";
    }
    return {};
}

ContinueLookup lookUpContinuedJob(const std::string& folder, const Text& currentFolder,
                                  Language language) {
    const bool chinese = language == Language::chinese;
    ContinueLookup lookup;
    JobToContinue found = findJobToContinue(textOfNativePath(folder), currentFolder);
    if (!found.found()) {
        lookup.exitStatus = 2;
        lookup.message =
            chinese ? "无法继续：任务文件夹 " + folder + " " + why(found, language)
                    : "cannot continue: the job folder " + folder + ' ' + why(found, language);
        return lookup;
    }
    const RecordedJob& job = found.job->recorded;
    if (found.finished()) {
        // What a killed run of it left in the folder is no part of the job: it goes.
        Text withSeparator = found.saveFolder;
        if (!endsInBackslash(withSeparator)) withSeparator += "\\";
        static_cast<void>(
            FolderTree(found.saveFolder).ensureFolder(withSeparator + found.job->folderName));
        lookup.exitStatus = 0;
        const std::string lines = std::to_string(job.lineCount());
        lookup.message = chinese
                             ? folder + " 中的任务 " + utf8OfText(job.id) + "（" +
                                   utf8OfText(job.startTime) + " 开始）的 " + lines +
                                   " 个地址都已完成，没有可继续的"
                             : "the job " + utf8OfText(job.id) + " of " + folder + " (started " +
                                   utf8OfText(job.startTime) + ") has finished all its " + lines +
                                   " lines: nothing to continue";
        return lookup;
    }
    if (found.skippedEntries > 0) {
        const std::string count = std::to_string(found.skippedEntries);
        lookup.warning = chinese ? "警告：" + folder + " 中任务记录的 " + count +
                                       " 条损坏的记录被略过；它们所记的地址重新运行"
                                 : "warning: " + count + " damaged entries of the record in " +
                                       folder + " were left out; the lines they name run again";
    }
    lookup.job = std::move(found.job);
    lookup.saveFolder = found.saveFolder;
    return lookup;
}

std::string continueCommand(const std::string& jobFolder, const CliOptions& options, Shell shell) {
    std::string command = "lansong-cli --continue=" + shellWord(absoluteNative(jobFolder), shell);
    if (options.cookieFile) {
        command += " --cookies=" + shellWord(absoluteNative(*options.cookieFile), shell);
    }
    if (options.cookiesFromBrowser) {
        command += " --cookies-from-browser=" + shellWord(*options.cookiesFromBrowser, shell);
    }
    const auto seconds = [](double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    if (options.waitSeconds) command += " --wait=" + seconds(*options.waitSeconds);
    if (options.pageWaitLeast != CliOptions().pageWaitLeast ||
        options.pageWaitMost != CliOptions().pageWaitMost) {
        command +=
            " --page-wait=" + seconds(options.pageWaitLeast) + "-" + seconds(options.pageWaitMost);
    }
    if (options.userAgent) command += " --user-agent=" + shellWord(*options.userAgent, shell);
    return command;
}

std::string continueHintText(const std::string& command, Language language) {
    return (language == Language::chinese ? "要完成这个任务，请运行："
                                          : "to finish the job, run: ") +
           command;
}

}  // namespace lansong::cli
