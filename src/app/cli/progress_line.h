// The words of lansong-cli that are its own rather than the window's: the progress bar on a
// terminal, the failures and the summary line, in Chinese under a Chinese locale and in English
// otherwise.
#pragma once

#include <string>
#include <string_view>

namespace lansong::cli {

enum class Language { english, chinese };

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as for any
// program's messages; a value starting with "zh" is Chinese. Null stands for unset.
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang);
// The process's: on Windows, when none of the three is set, the user's display language.
Language environmentLanguage();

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

// The last line of a job on standard output.
std::string summaryLine(const std::string& jobFolder, int newFiles, int failed, int failedLines,
                        Language language);

}  // namespace lansong::cli
