// The words of lansong-cli that are its own rather than the window's: the progress bar on a
// terminal, the failures and the summary line, in Chinese under a Chinese locale and in English
// otherwise.
#pragma once

#include <string>
#include <string_view>

#include "app/cli/language.h"

namespace lansong::cli {

// The job as far as it has come.
struct JobProgress {
    int linesDone = 0;
    int lineCount = 0;
    int linePosition = 0;  // the line in hand, 0 to 100
    int newFiles = 0;
    int failed = 0;       // downloads
    int failedLines = 0;  // shown only when some line failed
};

// Terminal columns the UTF-8 text takes: two for CJK and full-width characters, one otherwise.
int displayWidth(std::string_view utf8);

// The bar and its words in at most columns - 1 columns, so that no terminal wraps it even when
// it writes into the last column: the bar shrinks first, then goes, then the words are cut.
std::string progressLine(const JobProgress& progress, int columns, Language language);

// A failure on standard error, after "lansong-cli: ": the job's line it belongs to (none when
// `line` is 0), the address or file, and why. `subject` and `reason` are UTF-8.
//   第3行：【失败】http://…/a.jpg：HTTP 404
//   line 3: failed: http://…/a.jpg: HTTP 404
std::string failureLine(int line, const std::string& subject, const std::string& reason,
                        Language language);

// What the end of a job tells.
struct SummaryCounts {
    std::string jobFolder;  // UTF-8
    int newFiles = 0;       // fetched by this run
    int failed = 0;         // downloads
    int failedLines = 0;
    // A continued job: what the job now holds, over every run of it.
    bool continued = false;
    int linesDone = 0;  // finished with nothing failed
    int lineCount = 0;
    int jobFiles = 0;
};

// The last lines of a job on standard output, each line within 80 columns but for the folder's
// path, "\n" after each:
//   job folder: /s/job                                  任务文件夹：/s/job
//   new files: 3  failed downloads: 1  failed lines: 2   新增文件：3  下载失败：1  地址处理失败：2
// A continued job says "new files this run" (本次新增文件), and what the job now holds:
//   the job now: 11 of 12 lines done, 103 files          任务现有：已完成 11/12 个地址，共 103
//   个文件
std::string summaryText(const SummaryCounts& summary, Language language);

}  // namespace lansong::cli
