#include "harvest/item_page_head.h"

#include <utility>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/picture_rules.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/failures.h"
#include "package/item_record.h"

namespace lansong {
namespace {

// "/" and "\\" become spaces, so a name from the page can't lead out of its folder.
Text withoutSeparators(const Text& text) {
    return replaceText(replaceText(text, "/", " "), "\\", " ");
}

Text cleanTitle(const Text& title) {
    return withoutSeparators(titleWithoutSiteMarks(title));
}

// Nothing but spaces, full-width spaces, tabs and line breaks.
bool isBlank(const Text& text) {
    return trimText(removeText(removeText(removeText(text, "\t"), "\r"), "\n")).empty();
}

}  // namespace

const Text& mainPicturesFolderName() {
    static const Text name = GBK_TEXT("主图及属性图\\");
    return name;
}

const Text& descriptionFolderName() {
    static const Text name = GBK_TEXT("宝贝描述\\");
    return name;
}

const Text& otherPicturesFolderName() {
    static const Text name = GBK_TEXT("其他图片\\");
    return name;
}

namespace {

// What the main section and the item test look at of the page's matches.
bool lookedAtOnThePage(const Text& match) {
    return takesMainPicture(match) || isPictureAddress(cleanAddress(match));
}

Text folderNameBeforeTitle(const Text& address, const Text& clockName) {
    if (namesItem(address)) return withoutSeparators(itemIdOf(address)) + GBK_TEXT("_岚松集萃");
    return clockName + GBK_TEXT("_岚松集萃");
}

Text titlePart(const Text& pageText) {
    if (findText(pageText, "<title>") == -1) return Text();
    return "_" + cleanTitle(textBetween(pageText, "<title>", "</title>"));
}

}  // namespace

Text itemFolderNameOf(const Text& address, const Text& clockName, const Text& pageText) {
    return folderNameBeforeTitle(address, clockName) + titlePart(pageText);
}

bool itemFolderNamedByClock(const Text& address, const JobOptions& options) {
    return options.sortedSaving && findText(address, "id=") == -1;
}

// Six readings of the clock, one per part, as the job folder's name is made. Each is its own
// statement: the operands of one "+" chain may be evaluated in any order.
Text itemClockName(const Clock& clock) {
    Text part = textOfInt(yearOf(clock.now()));
    part += textOfInt(monthOf(clock.now()));
    part += textOfInt(dayOf(clock.now()));
    part += textOfInt(hourOf(clock.now()));
    part += textOfInt(minuteOf(clock.now()));
    part += textOfInt(secondOf(clock.now()));
    return part;
}

bool looksLikeItemPage(const Text& pageText, const TextList& pageMatches) {
    if (findText(pageText, "<title>") != -1 &&
        !isBlank(textBetween(pageText, "<title>", "</title>"))) {
        return true;
    }
    for (const Text& match : pageMatches) {
        if (isPictureAddress(cleanAddress(match))) return true;
    }
    return false;
}

void computeFolders(const LineContext& line, ItemPageState& state) {
    state.jobFolder = line.job.folder;
    state.itemFolder = state.jobFolder + state.itemFolderName;
    if (rightText(state.itemFolder, 1) != "\\") state.itemFolder += "\\";
}

Text prepareSectionFolder(LineIo& io, const ItemPageState& state, const Text& subFolderName) {
    if (!state.sortedSaving()) return state.itemFolder;
    // A folder that can't be made shows as the failed writes of what goes into it.
    io.createFolder(state.itemFolder);
    const Text folder = state.itemFolder + subFolderName;
    io.createFolder(folder);
    return folder;
}

bool runItemPageHead(LineContext& line, ItemPageState& state) {
    JobReport& report = line.report;
    report.busy(true);
    report.status(GBK_TEXT("）正在分析并下载中，请稍等……"));
    report.progress(1);
    state.newDownloadCount = 0;
    report.counter(std::nullopt);

    const Text& address = line.job.currentLine;
    if (line.options().sortedSaving) {
        if (namesItem(address)) state.itemId = itemIdOf(address);
        // The job names it as the line starts, so a continued line finds its folder again.
        const Text& named = line.job.itemClockName;
        state.itemFolderName = folderNameBeforeTitle(
            address, named.empty() && !namesItem(address) ? itemClockName(line.clock) : named);
    }

    TextFetchResult page = line.io.fetchText(address);
    if (!page.succeeded()) {
        failLine(line,
                 GBK_TEXT("）宝贝页面下载失败（") + chineseWords(page.failure) +
                     GBK_TEXT("），已跳过。"),
                 address, page.failure);
        return false;
    }
    // The page comes as text and is changed in place: a large page is held once.
    state.pageText = std::move(page.text);
    if (line.options().otherPictures) {
        state.sheetMatches = harvestMatchesTaken(state.pageText, addressPattern(), namesStyleSheet);
    }
    replaceCharacterInPlace(state.pageText, ')', '"');

    if (findText(state.pageText, "<title>") != -1 && state.sortedSaving()) {
        state.pageTitle = cleanTitle(textBetween(state.pageText, "<title>", "</title>"));
        state.itemFolderName += titlePart(state.pageText);
    }

    for (auto& [number, match] :
         harvestMatchesTaken(state.pageText, addressPattern(), lookedAtOnThePage).taken) {
        state.pageMatches.push_back(std::move(match));
    }
    if (!looksLikeItemPage(state.pageText, state.pageMatches)) {
        failLine(line, GBK_TEXT("）宝贝页面中既没有标题也没有图片，可能是登录或验证页面，已跳过。"),
                 address, reasonOf(ReasonKind::notAnItemPage));
        return false;
    }
    computeFolders(line, state);
    choosePackageFolder(line, state);
    return true;
}

}  // namespace lansong
