#include "harvest/description_pictures.h"

#include <algorithm>

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/file_url.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "foundation/text_replace_each.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/picture_rules.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

enum class Digits { FromPictureNumber, FromFileNumber };

struct DescriptionSource {
    const char* test;           // the page must contain this
    const char* addressMarker;  // the address follows it, up to the next double quote
    bool carriesSavedPage;      // takes an existing "详情.html" on
    Digits digits;
    int progressBeforeLoop;  // 0: unchanged
};

const DescriptionSource kSources[] = {
    {"g_config.dynamicScript(\"", "g_config.dynamicScript(\"", false, Digits::FromPictureNumber, 0},
    {"descUrl", "descUrl\":\"", true, Digits::FromPictureNumber, 0},
    {"data-tfs-url=", "data-tfs-url=\"", true, Digits::FromFileNumber, 60},
};
const int kProgressAfterSource[] = {25, 50, 70};

const Text& savedPageName() {
    return GBK_TEXT("详情.html");
}

// The letters of the group of ten pictures `group` (1-based): A to Z for the first 26 groups,
// then on as spreadsheet columns are named (AA, AB, … AZ, BA, … ZZ, AAA …). Past Z the
// character codes would run into "[", "\\", control bytes and bytes over 0x7F and wrap at 256,
// so names of later pictures met again and the pictures were skipped as already there.
Text groupLetters(int group) {
    Text letters;
    for (int n = group; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

// A letter for each ten pictures (A for 1 to 10), then the digit part, then the extension.
Text sortedDescriptionName(const DescriptionSource& source, int pictureNumber, int fileNumber,
                           const Text& extension) {
    const Text letter = groupLetters((pictureNumber + 9) / 10);
    int digit = 0;
    if (source.digits == Digits::FromPictureNumber) {
        digit = (pictureNumber - 1) % 10;
    } else {
        digit = fileNumber % 10 == 0 ? 10 : fileNumber % 10;
    }
    return letter + textOfInt(digit) + extension;
}

Text cleanedDescription(const Text& sourceText) {
    return replaceText(removeText(removeText(sourceText, "var desc='"), "';"), "</p>\\", "</p>");
}

Text sourceAddress(const Text& pageText, const DescriptionSource& source) {
    return textBetween(pageText, source.addressMarker, "\"");
}

Text nameOf(bool sorted, const DescriptionSource& source, const Text& picture, int pictureNumber,
            int fileNumber) {
    return sorted
               ? sortedDescriptionName(source, pictureNumber, fileNumber, pictureExtension(picture))
               : fileNameOfAddress(picture);
}

std::vector<PlannedDownload> plannedFrom(const TextList& matches, bool sorted,
                                         const DescriptionSource& source) {
    std::vector<PlannedDownload> planned;
    for (const Text& match : matches) {
        const Text pictureAddress = cleanAddress(match);
        if (!isPictureAddress(pictureAddress)) continue;
        const int number = static_cast<int>(planned.size()) + 1;
        planned.push_back({pictureAddress, nameOf(sorted, source, pictureAddress, number, number)});
    }
    return planned;
}

bool countsNames(bool sorted, const DescriptionSource& source) {
    return sorted && source.digits == Digits::FromFileNumber;
}

void runSource(LineContext& line, ItemPageState& state, int sourceIndex) {
    const DescriptionSource& source = kSources[sourceIndex];
    const bool sorted = line.options().sortedSaving;
    const Text address = sourceAddress(state.pageText, source);
    if (address.empty()) return;
    const Text sourceText = textOfBytes(fetchOrReport(line, address));
    const TextList matches = harvestMatches(sourceText, addressPattern());
    state.descriptionText = cleanedDescription(sourceText);

    const Text savedPage = state.descFolder + savedPageName();
    if (source.carriesSavedPage && state.sortedSaving() && line.io.fileExists(savedPage)) {
        // An empty file is what a failed fetch left in older versions: no description.
        const Text saved = textOfBytes(line.io.readFile(savedPage));
        if (!saved.empty()) state.descriptionText = saved;
    }

    if (!toldAhead(state, ItemSection::description(sourceIndex))) {
        line.io.expect(certainDownloads(
            line.io, plannedFrom(matches, sorted, source), state.descFolder, state.descFolder,
            countsNames(sorted, source) ? Naming::byCount : Naming::fixed));
    }

    int pictureNumber = 0;
    int fileNumber = 1;
    if (source.progressBeforeLoop != 0) {
        line.report.progress(source.progressBeforeLoop);
    }
    std::vector<TextReplacement> localAddresses;
    for (const Text& match : matches) {
        const Text pictureAddress = cleanAddress(match);
        if (!isPictureAddress(pictureAddress)) continue;
        ++pictureNumber;
        line.report.logged(pictureAddress);
        const Text name = nameOf(sorted, source, pictureAddress, pictureNumber, fileNumber);
        const SaveOutcome saved =
            savePicture(line, state, pictureAddress, name, state.descFolder, state.descFolder);
        if (saved != SaveOutcome::Downloaded && saved != SaveOutcome::Kept) continue;
        if (state.sortedSaving()) {
            localAddresses.push_back(
                {pictureAddress, relativeFileAddress(state.descFolder, state.descFolder + name)});
        }
        ++fileNumber;
    }
    // In one pass at the end: a pass per picture made a long description quadratic.
    state.descriptionText = replaceEach(state.descriptionText, localAddresses);

    if (state.sortedSaving()) {
        // Counted like a failed picture: the offline description is a download of its own.
        // Nothing is written for a description that could not be fetched: an empty file would
        // be taken on by the next run in place of the description it fetches.
        if (!state.descriptionText.empty()) {
            const WriteResult written =
                line.io.writeFile(savedPage, bytesOfText(state.descriptionText));
            if (!written.succeeded()) failWrite(line, savedPage, written.failure);
        }
    }
}

}  // namespace

int descriptionSourceCount() {
    return static_cast<int>(std::size(kSources));
}

Text descriptionSourceAddress(const Text& pageText, int source) {
    if (findText(pageText, kSources[source].test) == -1) return Text();
    return sourceAddress(pageText, kSources[source]);
}

std::vector<PlannedDownload> plannedDescriptionPictures(const Text& sourceText, int source,
                                                        bool sorted) {
    return plannedFrom(harvestMatches(sourceText, addressPattern()), sorted, kSources[source]);
}

bool descriptionCountsNames(int source, bool sorted) {
    return countsNames(sorted, kSources[source]);
}

const Text& descriptionPageName() {
    return savedPageName();
}

TextList descriptionAddresses(const Text& pageText) {
    TextList addresses;
    for (const DescriptionSource& source : kSources) {
        if (findText(pageText, source.test) != -1)
            addresses.push_back(sourceAddress(pageText, source));
    }
    return addresses;
}

void runDescriptionPictures(LineContext& line, ItemPageState& state) {
    line.report.progress(20);
    line.report.status(GBK_TEXT("）正在下载宝贝描述中……"));
    state.descFolder = prepareSectionFolder(line.io, state, descriptionFolderName());

    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        if (findText(state.pageText, kSources[i].test) != -1) {
            runSource(line, state, static_cast<int>(i));
        }
        line.report.progress(kProgressAfterSource[i]);
    }
}

}  // namespace lansong
