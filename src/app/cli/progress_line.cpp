// lansong-cli's progress bar, failure lines and summary in both languages, fitted to the
// terminal (see progress_line.h).
#include "app/cli/progress_line.h"

#include <algorithm>
#include <vector>

namespace lansong::cli {
namespace {

// A bar narrower than this says nothing the percentage doesn't.
constexpr int kNarrowestBar = 5;

// The code point starting at `at`, and how many bytes it takes; a stray byte counts as one.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length: 0xE7 starts three bytes. A continuation byte met here, 0x80
    // to 0xBF, is a stray and counts as one.
    length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken byte by byte, so the loop below never
    // reads past it.
    if (at + length > text.size()) length = 1;
    if (length == 1) return lead;
    // Keeps the payload bits of the lead byte: for three bytes 0x7F >> 3 is 0x0F, the low four.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    return point;
}

// Whatever lies outside these ranges counts as one column, combining marks included.
int columnsOf(char32_t point) {
    const bool wide =
        (point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
        (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
        (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
        (point >= 0xFFE0 && point <= 0xFFE6) || (point >= 0x20000 && point <= 0x3FFFD);
    return wide ? 2 : 1;
}

// The longest start of `text` that takes at most `columns` columns.
std::string cutToWidth(std::string_view text, int columns) {
    std::size_t at = 0;
    int used = 0;
    while (at < text.size()) {
        std::size_t length = 0;
        const int width = columnsOf(codePointAt(text, at, length));
        // A wide character with only one column left is dropped whole, so the result may be a
        // column short.
        if (used + width > columns) break;
        used += width;
        at += length;
    }
    return std::string(text.substr(0, at));
}

}  // namespace

int displayWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        width += columnsOf(codePointAt(utf8, at, length));
        at += length;
    }
    return width;
}

namespace {

// The words of the bar: the share done, the lines done of all, the new and the failed
// pictures, and the failed lines when there are some.
std::vector<std::string> fieldsOf(int percent, int done, int lineCount, int newFiles, int failed,
                                  int failedLines, Language language) {
    const std::string lines = std::to_string(done) + '/' + std::to_string(lineCount);
    const bool chinese = language == Language::chinese;
    std::vector<std::string> fields =
        chinese ? std::vector<std::string>{std::to_string(percent) + '%', "已完成 " + lines,
                                           "新增 " + std::to_string(newFiles),
                                           "失败 " + std::to_string(failed)}
                : std::vector<std::string>{std::to_string(percent) + '%', lines + " done",
                                           std::to_string(newFiles) + " new",
                                           std::to_string(failed) + " failed"};
    if (failedLines > 0) {
        const std::string lost = std::to_string(failedLines);
        fields.push_back(chinese ? "地址失败 " + lost
                                 : lost + (failedLines == 1 ? " line" : " lines") + " failed");
    }
    return fields;
}

std::string joined(const std::vector<std::string>& fields) {
    std::string words;
    for (const std::string& field : fields) words += (words.empty() ? "" : "  ") + field;
    return words;
}

}  // namespace

std::string progressLine(const JobProgress& progress, int columns, Language language) {
    const int count = std::max(progress.lineCount, 1);
    const int done = std::clamp(progress.linesDone, 0, count);
    const int position = done < count ? std::clamp(progress.linePosition, 0, 100) : 0;
    const int percent = std::clamp((done * 100 + position) / count, 0, 100);
    const std::vector<std::string> fields =
        fieldsOf(percent, done, progress.lineCount, progress.newFiles, progress.failed,
                 progress.failedLines, language);
    const std::string words = joined(fields);

    const int room = columns - 1;
    if (room <= 0) return {};
    // The bar keeps room for what the job's counts may come to (every line done, each one
    // failed, three-digit picture counts), so that it does not narrow as they grow.
    constexpr int kRoomyCount = 999;
    const std::string widest = joined(fieldsOf(
        100, progress.lineCount, progress.lineCount, std::max(progress.newFiles, kRoomyCount),
        std::max(progress.failed, kRoomyCount), std::max(progress.lineCount, 2), language));
    const int barWidth = room - displayWidth(widest) - 3;  // "[", "] " around the bar
    if (barWidth < kNarrowestBar) {
        // The fields that fit whole, from the first; a part of the first when none does.
        std::string shown;
        for (const std::string& field : fields) {
            const std::string longer = shown + (shown.empty() ? "" : "  ") + field;
            if (displayWidth(longer) > room) break;
            shown = longer;
        }
        return shown.empty() ? cutToWidth(fields.front(), room) : shown;
    }
    const auto filled = static_cast<std::size_t>(static_cast<long long>(barWidth) *
                                                 (done * 100LL + position) / (count * 100LL));
    return '[' + std::string(filled, '#') +
           std::string(static_cast<std::size_t>(barWidth) - filled, '.') + "] " + words;
}

// Line breaks in subject or reason are kept here; JobPrinter replaces them with spaces beforehand
// so that a failure stays on one line.
std::string failureLine(int line, const std::string& subject, const std::string& reason,
                        Language language) {
    if (language == Language::chinese) {
        const std::string where = line > 0 ? "第" + std::to_string(line) + "行：" : std::string();
        return where + "【失败】" + subject + "：" + reason;
    }
    const std::string where = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
    return where + "failed: " + subject + ": " + reason;
}

std::string summaryText(const SummaryCounts& summary, Language language) {
    const std::string newFiles = std::to_string(summary.newFiles);
    const std::string failed = std::to_string(summary.failed);
    const std::string failedLines = std::to_string(summary.failedLines);
    if (language == Language::chinese) {
        std::string text = "任务文件夹：" + summary.jobFolder + '\n' +
                           (summary.continued ? "本次新增文件：" : "新增文件：") + newFiles +
                           "  下载失败：" + failed + "  地址处理失败：" + failedLines + '\n';
        if (summary.continued) {
            text += "任务现有：已完成 " + std::to_string(summary.linesDone) + '/' +
                    std::to_string(summary.lineCount) + " 个地址，共 " +
                    std::to_string(summary.jobFiles) + " 个文件\n";
        }
        return text;
    }
    std::string text = "job folder: " + summary.jobFolder + '\n' +
                       (summary.continued ? "new files this run: " : "new files: ") + newFiles +
                       "  failed downloads: " + failed + "  failed lines: " + failedLines + '\n';
    if (summary.continued) {
        text += "the job now: " + std::to_string(summary.linesDone) + " of " +
                std::to_string(summary.lineCount) + " lines done, " +
                std::to_string(summary.jobFiles) + (summary.jobFiles == 1 ? " file\n" : " files\n");
    }
    return text;
}

}  // namespace lansong::cli
