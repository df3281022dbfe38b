// The description section (see description_pictures.h): each document fetched, its pictures
// saved, the offline description written.
#include "harvest/description_pictures.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/file_url.h"
#include "foundation/page_charset.h"
#include "foundation/text_replace_each.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/offline_description.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "sites/page_shape.h"

namespace lansong {
namespace {

// The first of the description's addresses that answers, made Text; empty when none does (the
// first one's failure is reported).
Text fetchDescription(LineContext& line, const DescriptionPlan& description) {
    Reason firstFailure;
    for (const Text& address : description.addresses) {
        FetchResult fetched = line.io.fetch(address);
        if (fetched.succeeded()) {
            Text text = textOfBytes(fetched.body);
            readPageText(text, fetched.contentType);
            return text;
        }
        if (firstFailure.none()) firstFailure = fetched.failure;
    }
    if (!description.addresses.empty())
        failDownload(line, description.addresses.front(), firstFailure);
    return Text();
}

void runSource(LineContext& line, ItemPageState& state, const DescriptionPlan& description,
               int index) {
    const bool sorted = line.options().sortedSaving;
    if (description.addresses.empty()) return;
    const DescriptionDocument document =
        state.page.shape->readDescription(description, fetchDescription(line, description));
    state.descriptionText = document.text;

    const Text savedPage = state.descFolder + descriptionPageName();
    if (description.carriesSavedPage && state.sortedSaving() && line.io.fileExists(savedPage)) {
        // An empty file is what a failed fetch left in older versions: no description.
        const Text saved = descriptionOfOfflineCopy(textOfBytes(line.io.readFile(savedPage)));
        if (!saved.empty()) state.descriptionText = saved;
    }

    const SectionNaming naming = namingOf(description.naming);
    if (!planHandedOver(state, ItemSection::description(index))) {
        line.io.expect(certainDownloads(
            line.io, plannedNames(document.pictures, sorted, naming), state.descFolder,
            state.descFolder,
            namesCountDownloads(sorted, naming) ? Naming::byCount : Naming::fixed));
    }

    if (description.progressBeforePictures != 0)
        line.report.progress(description.progressBeforePictures);
    std::vector<TextReplacement> localAddresses;
    savePictures(line, state, document.pictures, naming, state.descFolder, state.descFolder,
                 [&](std::size_t i, const Text& name) {
                     if (state.sortedSaving()) {
                         localAddresses.push_back(
                             {document.written[i],
                              relativeFileAddress(state.descFolder, state.descFolder + name)});
                     }
                 });
    // In one pass at the end: a pass per picture made a long description quadratic.
    state.descriptionText = replaceEach(state.descriptionText, localAddresses);

    if (state.sortedSaving()) {
        // Counted like a failed picture: the offline description is a download of its own.
        // Nothing is written for a description that could not be fetched: an empty file would
        // be taken on by the next run in place of the description it fetches.
        if (!state.descriptionText.empty()) {
            const WriteResult written = line.io.writeFile(
                savedPage, bytesOfText(offlineDescription(state.descriptionText)));
            if (!written.succeeded()) failWrite(line, savedPage, written.failure);
        }
    }
}

}  // namespace

const Text& descriptionPageName() {
    return GBK_TEXT("详情.html");
}

void runDescriptionPictures(LineContext& line, ItemPageState& state) {
    line.report.progress(20);
    line.report.status(GBK_TEXT("）正在下载宝贝描述中……"));
    state.descFolder = prepareSectionFolder(line.io, state, descriptionFolderName());

    const std::vector<DescriptionPlan>& descriptions = state.page.descriptions;
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        if (descriptions[i].runs) runSource(line, state, descriptions[i], static_cast<int>(i));
        if (descriptions[i].progressAfter != 0) line.report.progress(descriptions[i].progressAfter);
    }
}

}  // namespace lansong
