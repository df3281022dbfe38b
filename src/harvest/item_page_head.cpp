// The head of an item page line (see item_page_head.h): the page fetched and read by its shape,
// the item's identity and folders; a page that is no item page fails the line here.
#include "harvest/item_page_head.h"

#include <utility>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/http_transport.h"
#include "foundation/numbers.h"
#include "foundation/page_charset.h"
#include "foundation/plain_names.h"
#include "harvest/item_memo_io.h"
#include "harvest/package_export.h"
#include "jobs/failures.h"
#include "jobs/line_kinds.h"
#include "sites/page_shape.h"
#include "sites/saved_page.h"
#include "sites/site_rules.h"
#include "sites/walls.h"

namespace lansong {
namespace {

// "/" and "\\" become spaces, so a name from the page can't lead out of its folder, and so do
// control characters, so that listing the folder sends the terminal none.
Text withoutSeparators(const Text& text) {
    return controlsAsSpaces(replaceText(replaceText(text, "/", " "), "\\", " "));
}

Text cleanTitle(const Text& title) {
    return withoutSeparators(titleWithoutSiteMarks(title));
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

// The item's own part of its folder name: the line's item id, else the number the page's data
// gives, else the clock's.
Text folderNameBeforeTitle(const Text& address, const Text& clockName, const Text& itemNumber) {
    if (namesItem(address)) return withoutSeparators(itemIdOf(address)) + GBK_TEXT("_岚松集萃");
    if (!itemNumber.empty()) return withoutSeparators(itemNumber) + GBK_TEXT("_岚松集萃");
    return clockName + GBK_TEXT("_岚松集萃");
}

Text titlePart(const PagePlan& page) {
    return page.titled ? "_" + cleanTitle(page.title) : Text();
}

}  // namespace

Text itemFolderNameOf(const Text& address, const Text& clockName, const PagePlan& page) {
    return folderNameBeforeTitle(address, clockName, page.itemNumber) + titlePart(page);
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

Text keptPageName(int line) {
    return ".lansong-page-" + textOfInt(line) + ".html";
}

namespace {

// A page no shape could read is kept as it came, so that the user can send it in; keeping it is
// a courtesy, so a page that can't be written is not one more failure.
void keepUnknownPage(LineContext& line, const Text& pageText, PageCharset charset) {
    const Bytes content =
        bytesOfText(charset == PageCharset::utf8 ? utf8OfText(pageText) : pageText);
    static_cast<void>(line.io.writeFile(line.job.folder + keptPageName(line.job.cursor), content));
}

// The saved page of the line, its documents kept for the item as if fetched; false when the
// file can't be read (the line fails).
bool readSavedPageLine(LineContext& line, ItemMemoIo* memo, ItemPageState& state) {
    const Text& path = line.job.currentLine;
    FileContent file = line.io.readInputFile(path);
    if (file.failure == ReadFailure::None && file.bytes.empty())
        file.failure = ReadFailure::Unreadable;
    if (file.failure != ReadFailure::None) {
        const Reason reason = reasonOf(file.failure);
        failLine(line,
                 GBK_TEXT("）保存的宝贝页面无法读取（") + chineseWords(reason) +
                     GBK_TEXT("），已跳过。"),
                 path, reason);
        return false;
    }
    SavedPage saved = readSavedPage(file.bytes);
    for (SavedDocument& document : saved.documents) {
        if (memo == nullptr) break;
        memo->keep(document.address, FetchResult{std::move(document.body), Reason(),
                                                 std::move(document.contentType)});
    }
    state.pageAddress = std::move(saved.address);
    state.savedPage = std::move(saved.page);
    state.savedContentType = std::move(saved.contentType);
    state.savedWithoutScripts = saved.withoutScripts;
    return true;
}

}  // namespace

bool runItemPageHead(LineContext& line, ItemPageState& state, ItemMemoIo* memo) {
    JobReport& report = line.report;
    report.busy(true);
    report.status(GBK_TEXT("）正在分析并下载中，请稍等……"));
    report.progress(1);
    state.newDownloadCount = 0;
    report.counter(std::nullopt);

    // Failures name the line; the page is of the address it is of (a saved page's may be none).
    const Text& address = line.job.currentLine;
    if (classifyLine(address) == LineKind::SavedPage) {
        if (!readSavedPageLine(line, memo, state)) return false;
    } else {
        state.pageAddress = address;
    }
    const Text& pageAddress = state.pageAddress;
    const JobOptions& options = line.options();
    TextFetchResult page;
    if (!state.savedPage) {
        page = line.io.fetchText(address);
    } else {
        // A page saved without its scripts lacks the data they hold: the page itself, where the
        // site gives it, else what the browser kept.
        bool fetched = false;
        if (state.savedWithoutScripts && !pageAddress.empty()) {
            page = line.io.fetchText(pageAddress);
            fetched = page.succeeded();
        }
        if (!fetched) {
            page = TextFetchResult{std::move(*state.savedPage), Reason(), state.savedContentType};
        }
        state.savedPage.reset();
    }
    if (!page.succeeded()) {
        failLine(line,
                 wallOf(page.failure) != Wall::none
                     ? GBK_TEXT("）宝贝页面") + chineseWords(page.failure) + GBK_TEXT("，已跳过。")
                     : GBK_TEXT("）宝贝页面下载失败（") + chineseWords(page.failure) +
                           GBK_TEXT("），已跳过。"),
                 address, page.failure);
        return false;
    }
    // The page comes as text and is changed in place: a large page is held once.
    state.pageText = std::move(page.text);
    const PageCharset charset = readPageText(state.pageText, page.contentType);
    const PageReading reading{pageAddress, options.otherPictures,
                              options.package && options.detailPictures};
    state.page = readItemPage(state.pageText, reading);

    if (options.sortedSaving) {
        if (namesItem(pageAddress)) state.itemId = itemIdOf(pageAddress);
        // The job names it as the line starts, so a continued line finds its folder again.
        const Text& named = line.job.itemClockName;
        const bool byClock = !namesItem(pageAddress) && state.page.itemNumber.empty();
        state.itemFolderName = folderNameBeforeTitle(
            pageAddress, named.empty() && byClock ? itemClockName(line.clock) : named,
            state.page.itemNumber);
        if (state.page.titled) {
            state.pageTitle = cleanTitle(state.page.title);
            state.itemFolderName += titlePart(state.page);
        }
    }

    // A login or a check in place of the item: the person opens the item's page in a browser.
    const Wall wall = wallOfPage(state.pageText, state.page);
    if (wall != Wall::none) {
        const Reason reason =
            wallReason(wall, requestAddress(pageAddress.empty() ? address : pageAddress));
        failLine(line, GBK_TEXT("）宝贝页面") + chineseWords(reason) + GBK_TEXT("，已跳过。"),
                 address, reason);
        return false;
    }
    if (!state.page.looksLikeItem) {
        failLine(line, GBK_TEXT("）宝贝页面中既没有标题也没有图片，可能是登录或验证页面，已跳过。"),
                 address, reasonOf(ReasonKind::notAnItemPage));
        return false;
    }
    computeFolders(line, state);
    if (!state.page.namesDownloads() && holdsUnreadPictures(state.pageText)) {
        keepUnknownPage(line, state.pageText, charset);
        failLine(line, GBK_TEXT("）宝贝页面中没有找到图片，本版本不认识这种页面，已跳过。"),
                 address, reasonOf(ReasonKind::unknownPageShape));
        return false;
    }
    choosePackageFolder(line, state);
    return true;
}

}  // namespace lansong
