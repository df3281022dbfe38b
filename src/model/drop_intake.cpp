// What a drop onto the input box does (see drop_intake.h).
#include "model/drop_intake.h"

#include "dispatch/job_record.h"
#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/line_ends.h"
#include "foundation/native_path.h"
#include "jobs/line_kinds.h"
#include "jobs/line_steps.h"
#include "model/input_box_rules.h"
#include "model/window_helpers.h"

namespace lansong {

Text droppedJobFolder(const std::vector<Text>& paths) {
    if (paths.size() != 1) return Text();
    Text record = paths.front();
    // A path that already ends in either kind of separator gets no second one; the caller still
    // receives the path as it was dropped.
    if (!endsInBackslash(record) && rightText(record, 1) != "/") record += "\\";
    return fileExists(record + jobRecordFileName()) ? paths.front() : Text();
}

Text dropTextOf(const std::vector<Text>& paths) {
    if (paths.size() == 1) return paths.front();
    Text text;
    // Two list files give "a.txt\r\nb.txt\r\n", whose last four characters are "xt\r\n", so
    // takeDroppedFiles ignores them.
    for (const Text& path : paths) text += path + "\r\n";
    return text;
}

void giveItemBoxFocus(MainWindowModel& model, ItemBoxFocus& focus) {
    // A box that already has the focus has had its handler run, so nothing is repeated.
    if (focus.itemBoxHasFocus()) return;
    focus.focusItemBox();
    onItemBoxFocusIn(model);
}

Text unreadableDropMessage(const Text& path, ReadFailure failure) {
    Text reason;
    switch (failure) {
        case ReadFailure::Missing:
            reason = GBK_TEXT("文件不存在");
            break;
        case ReadFailure::NotARegularFile:
            reason = GBK_TEXT("不是普通文件");
            break;
        case ReadFailure::TooLarge:
            reason = GBK_TEXT("文件太大");
            break;
        case ReadFailure::None:
        case ReadFailure::Unreadable:
            reason = GBK_TEXT("没有读取权限或读取出错");
            break;
    }
    return GBK_TEXT("无法读取拖入的文件：") + displayPath(path) + GBK_TEXT("（") + reason +
           GBK_TEXT("）");
}

namespace {

// The paths of a drop when every one is a saved page; none otherwise.
TextList savedPagesOf(const Text& dropText) {
    TextList pages;
    for (const Text& path : splitText(dropText, "\r\n")) {
        if (path.empty()) continue;
        if (classifyLine(path) != LineKind::SavedPage) return {};
        pages.push_back(path);
    }
    return pages;
}

}  // namespace

void takeDroppedFiles(MainWindowModel& model, ItemBoxFocus& focus, const Text& dropText) {
    const Text suffix = rightText(dropText, 4);
    if (suffix == ".txt") {
        const FileContent content = readUserFile(dropText);
        if (content.failure != ReadFailure::None) {
            // The box keeps what it holds; the status line says why nothing came.
            model.setText(Control::statusLabel, unreadableDropMessage(dropText, content.failure));
            return;
        }
        // A file of lines is platform text: UTF-8 becomes GBK, anything else stays as it is; its
        // lines end as the box's do, whichever of the three ends the file has.
        model.setText(Control::itemUrlBox,
                      withCrLfLineEnds(textOfUtf8(textOfBytes(content.bytes))));
        giveItemBoxFocus(model, focus);
    } else if (suffix == ".csv") {
        giveItemBoxFocus(model, focus);
        if (!model.text(Control::itemUrlBox).empty())
            appendToBox(model, Control::itemUrlBox, "\r\n");
        appendToBox(model, Control::itemUrlBox, dropText);
    } else if (const TextList pages = savedPagesOf(dropText); !pages.empty()) {
        // Pages a browser saved: each is a line, read as the page it was saved from.
        giveItemBoxFocus(model, focus);
        for (const Text& page : pages) {
            if (!model.text(Control::itemUrlBox).empty())
                appendToBox(model, Control::itemUrlBox, "\r\n");
            appendToBox(model, Control::itemUrlBox, page);
        }
    }
}

void takeDroppedText(MainWindowModel& model, ItemBoxFocus& focus, const Text& text) {
    Text lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == Text::npos) end = text.size();
        const std::size_t first = text.find_first_not_of(" \t", start);
        if (first != Text::npos && first < end) {
            const std::size_t last = text.find_last_not_of(" \t", end - 1);
            if (!lines.empty()) lines += "\r\n";
            lines += text.substr(first, last - first + 1);
        }
        // CR LF is one line end.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    if (lines.empty()) return;
    giveItemBoxFocus(model, focus);
    const Text shown = model.text(Control::itemUrlBox);
    if (!shown.empty() && rightText(shown, 2) != "\r\n")
        appendToBox(model, Control::itemUrlBox, "\r\n");
    appendToBox(model, Control::itemUrlBox, lines);
}

}  // namespace lansong
