#include "harvest/item_page_head.h"

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_fetch.h"
#include "foundation/numbers.h"
#include "harvest/picture_rules.h"
#include "jobs/job_loop.h"
#include "package/package_export.h"
#include "shell/settings.h"

namespace lansong {
namespace {

// Six readings of the clock, one per part, as the job folder's name is made. Each is its own
// statement: the operands of one "+" chain may be evaluated in any order.
Text clockFolderPart() {
    Text part = textOfInt(yearOf(currentTime()));
    part += textOfInt(monthOf(currentTime()));
    part += textOfInt(dayOf(currentTime()));
    part += textOfInt(hourOf(currentTime()));
    part += textOfInt(minuteOf(currentTime()));
    part += textOfInt(secondOf(currentTime()));
    return part;
}

// "/" and "\\" become spaces, so a name from the page can't lead out of its folder.
Text withoutSeparators(const Text& text) {
    return replaceText(replaceText(text, "/", " "), "\\", " ");
}

Text cleanTitle(const Text& title) {
    Text cleaned = title;
    for (const Text& piece :
         {GBK_TEXT("-淘宝网"), GBK_TEXT(settings::tmallTitleSuffix), Text("..."), Text("-")}) {
        cleaned = removeText(cleaned, piece);
    }
    return withoutSeparators(cleaned);
}

}  // namespace

void computeFolders(const Session& session, ItemPageState& state) {
    state.jobFolder = jobFolderPath(session);
    state.itemFolder = state.jobFolder + state.itemFolderName;
    if (rightText(state.itemFolder, 1) != "\\") state.itemFolder += "\\";
}

Text prepareSectionFolder(const ItemPageState& state, const Text& subFolderName) {
    if (!state.sortedSaving()) return state.itemFolder;
    createFolder(state.itemFolder);
    const Text folder = state.itemFolder + subFolderName;
    createFolder(folder);
    return folder;
}

void runItemPageHead(Session& session, ItemPageState& state) {
    MainWindowModel& model = session.model;
    model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
    model.setText(Control::statusLabel,
                  statusText(session, GBK_TEXT("）正在分析并下载中，请稍等……")));
    model.setNumber(Control::progressBar, 1);
    model.setEnabled(Control::startButton, false);
    state.newDownloadCount = 0;
    model.setText(Control::counterLabel, Text());
    // An item without a description must not export the previous item's.
    model.setText(Control::scratchBox, Text());

    const Text& line = session.job.currentLine;
    if (model.checked(Control::sortedSaveOption)) {
        if (findText(line, "id=") != -1) {
            state.itemId = textBetween(line, "id=", "&");
            state.itemFolderName = withoutSeparators(state.itemId) + GBK_TEXT("_岚松集萃");
        } else {
            state.itemFolderName = clockFolderPart() + GBK_TEXT("_岚松集萃");
        }
    }

    state.pageText = replaceText(textOfBytes(httpGet(line)), ")", "\"");

    if (findText(state.pageText, "<title>") != -1 && state.sortedSaving()) {
        state.pageTitle = cleanTitle(textBetween(state.pageText, "<title>", "</title>"));
        state.itemFolderName += "_" + state.pageTitle;
    }

    state.pageMatches = harvestMatches(state.pageText, addressPattern());
    computeFolders(session, state);
    choosePackageFolder(session, state);
}

}  // namespace lansong
