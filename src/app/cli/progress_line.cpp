/*
 * Turns a job's counts into the text lansong-cli prints, in English or Chinese. The environment
 * picks the language, and the console passes it back in with each call. Widths are counted in
 * terminal columns rather than bytes, since a Chinese character takes three bytes but two columns.
 * Nothing here prints or keeps state: progressLine works from the snapshot it is given, and
 * Console does the drawing and erasing.
 */
#include "app/cli/progress_line.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

bool isChinese(const char* value) {
    return std::strncmp(value, "zh", 2) == 0;
}

}  // namespace

Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // The first value set decides even when it isn't Chinese: LC_ALL=C with LANG=zh_CN gives
        // English.
        if (value != nullptr && value[0] != '\0') {
            return isChinese(value) ? Language::chinese : Language::english;
        }
    }
    return Language::english;
}

Language environmentLanguage() {
    const char* lcAll = std::getenv("LC_ALL");
    const char* lcMessages = std::getenv("LC_MESSAGES");
    const char* lang = std::getenv("LANG");
#ifdef _WIN32
    // Windows keeps the user's language in its settings; the variables speak when they are set
    // (wine, MSYS).
    const auto unset = [](const char* value) { return value == nullptr || value[0] == '\0'; };
    if (unset(lcAll) && unset(lcMessages) && unset(lang)) {
        return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::chinese
                                                                           : Language::english;
    }
#endif
    return languageOf(lcAll, lcMessages, lang);
}

int displayWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = 0;
        width += columnsOf(codePointAt(utf8, at, length));
        at += length;
    }
    return width;
}

std::string progressLine(const JobProgress& progress, int columns, Language language) {
    // At least 1, because it divides below; the words still show the real lineCount.
    const int count = std::max(progress.lineCount, 1);
    const int done = std::clamp(progress.linesDone, 0, count);
    // Once every line is done the position no longer counts. This keeps done * 100 + position
    // within count * 100, which the bar's fill relies on.
    const int position = done < count ? std::clamp(progress.linePosition, 0, 100) : 0;
    const int percent = std::clamp((done * 100 + position) / count, 0, 100);
    const std::string lines = std::to_string(done) + '/' + std::to_string(progress.lineCount);
    const std::string newFiles = std::to_string(progress.newFiles);
    const std::string failed = std::to_string(progress.failed);
    const bool chinese = language == Language::chinese;
    std::vector<std::string> fields =
        chinese ? std::vector<std::string>{std::to_string(percent) + '%', "已完成 " + lines,
                                           "新增 " + newFiles, "失败 " + failed}
                : std::vector<std::string>{std::to_string(percent) + '%', lines + " done",
                                           newFiles + " new", failed + " failed"};
    if (progress.failedLines > 0) {
        const std::string lost = std::to_string(progress.failedLines);
        fields.push_back(chinese
                             ? "地址失败 " + lost
                             : lost + (progress.failedLines == 1 ? " line" : " lines") + " failed");
    }
    std::string words;
    for (const std::string& field : fields) words += (words.empty() ? "" : "  ") + field;

    const int room = columns - 1;
    // An empty result tells Console to draw nothing.
    if (room <= 0) return {};
    // With 80 columns and "50%  2/5 done  3 new  0 failed", 30 columns wide, the bar gets 79 - 30
    // - 3 = 46.
    const int barWidth = room - displayWidth(words) - 3;  // "[", "] " around the bar
    if (barWidth < kNarrowestBar) {
        // The fields that fit whole, from the first; a part of the first when none does.
        std::string shown;
        for (const std::string& field : fields) {
            const std::string longer = shown + (shown.empty() ? "" : "  ") + field;
            // Stops at the first field too wide, even if a later one would fit, so the order of
            // the fields is their priority.
            if (displayWidth(longer) > room) break;
            shown = longer;
        }
        return shown.empty() ? cutToWidth(fields.front(), room) : shown;
    }
    // Two of 5 lines done and the third at 50 fill 46 * 250 / 500 = 23 cells. The fill can't
    // exceed barWidth, or the unsigned subtraction below would wrap around.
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

// Unlike the progress line, this shows failed lines even at zero and is never cut to the
// terminal's width.
std::string summaryLine(const std::string& jobFolder, int newFiles, int failed, int failedLines,
                        Language language) {
    if (language == Language::chinese) {
        return "任务文件夹：" + jobFolder + "  新增文件：" + std::to_string(newFiles) +
               "  下载失败：" + std::to_string(failed) + "  地址处理失败：" +
               std::to_string(failedLines);
    }
    return "job folder: " + jobFolder + "  new files: " + std::to_string(newFiles) +
           "  failed downloads: " + std::to_string(failed) +
           "  failed lines: " + std::to_string(failedLines);
}

}  // namespace lansong::cli
