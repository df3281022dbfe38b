/*
 * Works out, from an item's page and the bodies it names, which pictures the item's sections will
 * download, and returns them as expected fetches. The page's arrival builds the sections in worker
 * order and asks for their bodies; each body then fills the sections waiting for it. These
 * arrivals and the worker's own calls share the list under one mutex. Sections are told strictly
 * in order, since what earlier ones may write decides what is certain for later ones.
 */
#include "harvest/item_plan.h"

#include <utility>

#include "foundation/bytes.h"
#include "harvest/description_pictures.h"
#include "harvest/item_page_head.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/picture_rules.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/picture_download.h"
#include "jobs/site_rules.h"
#include "package/item_record.h"
#include "package/package_file.h"

namespace lansong {

std::shared_ptr<ItemPlan> ItemPlan::make(ItemPlanSetup setup, LineIo& disk) {
    auto plan = std::make_shared<ItemPlan>(std::move(setup), disk);
    plan->clockName_ = plan->setup_.clockName;
    return plan;
}

ExpectedFetch ItemPlan::pageFetch() {
    // The callback owns a share of the plan, which keeps it alive until the page has come, even if
    // its other owners have let go.
    std::shared_ptr<ItemPlan> self = shared_from_this();
    return ExpectedFetch{setup_.line, setup_.address, Text(),
                         [self](const Bytes& body) { return self->pageArrived(body); }};
}

std::vector<ExpectedFetch> ItemPlan::pageArrived(const Bytes& body) {
    const JobOptions& options = setup_.options;
    const bool sorted = options.sortedSaving;
    // The page as the head reads it: the style sheets from it as sent, the rest from it with
    // every ")" made a double quote.
    Text page = textOfBytes(body);
    TextList sheetMatches;
    if (options.otherPictures) sheetMatches = harvestMatches(page, addressPattern());
    std::vector<Section> sheets;
    for (int j = 1; j <= textCount(sheetMatches); ++j) {
        Section sheet;
        // j counts the skipped matches too, so ids can have gaps: if only the third match holds
        // ".css", its section is 103.
        sheet.id = ItemSection::styleSheet(j);
        sheet.body = styleSheetAddress(textAt(sheetMatches, j));
        if (findText(sheet.body, ".css") == -1) continue;
        // The item fetches the page once: a sheet at the page's address is the page as sent.
        if (sheet.body == setup_.address) {
            // No fetch is asked for the page's own address below, so bodyArrived would not fill
            // this section. It is planned here, while the page still has its ")" marks.
            sheet.arrived = true;
            sheet.planned = plannedStyleSheetPictures(page, sorted);
        }
        sheets.push_back(std::move(sheet));
    }
    replaceCharacterInPlace(page, ')', '"');
    const TextList pageMatches = harvestMatches(page, addressPattern());
    // pageIn_ stays false, so advance tells nothing for such a page, even once the line is in
    // hand.
    if (!looksLikeItemPage(page, pageMatches)) return {};

    std::vector<Section> sections;
    if (options.mainPictures) {
        Section main;
        main.id = ItemSection::main;
        main.arrived = true;
        main.planned = plannedMainPictures(pageMatches, sorted);
        sections.push_back(std::move(main));
    }
    if (options.detailPictures) {
        for (int i = 0; i < descriptionSourceCount(); ++i) {
            Section description;
            description.id = ItemSection::description(i);
            description.source = i;
            description.body = descriptionSourceAddress(page, i);
            if (description.body.empty()) continue;
            // At the page's own address it is the page as sent, which is not kept here: the
            // plan stops at it.
            sections.push_back(std::move(description));
        }
        if (options.package && exportsRecord(page) && isExportableAddress(setup_.address)) {
            Section package;
            package.id = ItemSection::package;
            package.package = true;
            package.arrived = true;
            const Text itemId =
                sorted && namesItem(setup_.address) ? itemIdOf(setup_.address) : Text();
            package.planned = plannedPackagePictures(page, setup_.address, itemId);
            sections.push_back(std::move(package));
        }
    }
    for (Section& sheet : sheets) sections.push_back(std::move(sheet));

    // Each body once: the item keeps what it fetched.
    std::vector<ExpectedFetch> following;
    // Starting with the page's address and the empty text leaves out the page itself and the
    // sections without a body; two sections naming one address yield one fetch.
    std::set<Text> bodies{setup_.address, Text()};
    std::shared_ptr<ItemPlan> self = shared_from_this();
    for (const Section& section : sections) {
        if (!bodies.insert(section.body).second) continue;
        const Text address = section.body;
        following.push_back(ExpectedFetch{
            setup_.line, address, Text(),
            [self, address](const Bytes& got) { return self->bodyArrived(address, got); }});
    }

    // Up to here only locals and the constant setup were used; advance below needs the sections
    // and pageIn_ set under this same lock.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (findText(page, "<title>") != -1) {
        titleSource_ = "<title>" + textBetween(page, "<title>", "</title>") + "</title>";
    }
    sections_ = std::move(sections);
    pageIn_ = true;
    for (ExpectedFetch& fetch : advance()) following.push_back(std::move(fetch));
    return following;
}

std::vector<ExpectedFetch> ItemPlan::bodyArrived(const Text& address, const Bytes& body) {
    const Text text = textOfBytes(body);
    const bool sorted = setup_.options.sortedSaving;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Section& section : sections_) {
        // One fetch may serve several sections, so the loop goes on after a match.
        if (section.arrived || section.body != address) continue;
        section.arrived = true;
        section.planned = section.source >= 0
                              ? plannedDescriptionPictures(text, section.source, sorted)
                              : plannedStyleSheetPictures(text, sorted);
    }
    return advance();
}

std::vector<ExpectedFetch> ItemPlan::inHand(const JobOptions& options, const Text& clockName) {
    const std::lock_guard<std::mutex> lock(mutex_);
    inHand_ = true;
    // Planned names and folders depend on the options, so a plan made for others is closed for
    // good rather than worked out again.
    if (!(options == setup_.options)) {
        closed_ = true;
        return {};
    }
    if (clockName_.empty()) clockName_ = clockName;
    return advance();
}

bool ItemPlan::tookSection(int section) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (told_.count(section) > 0) return true;
    // Closing under the lock that advance also runs under keeps a late body from telling what the
    // section is about to tell itself.
    closed_ = true;
    return false;
}

std::vector<ExpectedFetch> ItemPlan::advance() {
    std::vector<ExpectedFetch> told;
    if (closed_ || !pageIn_ || setup_.reach == PlanReach::bodiesOnly) return told;
    if (setup_.reach == PlanReach::bodiesFirst && !inHand_) return told;
    const bool sorted = setup_.options.sortedSaving;
    Text itemFolder = setup_.jobFolder;
    if (sorted) {
        // A folder named by the clock waits for the clock's reading.
        if (!namesItem(setup_.address) && clockName_.empty()) return told;
        itemFolder += itemFolderNameOf(setup_.address, clockName_, titleSource_);
        if (rightText(itemFolder, 1) != "\\") itemFolder += "\\";
    }
    // Stops at the first section that is not ready, even when later ones are. With two
    // descriptions, the second's body coming first tells neither; the first's body then tells both
    // in one call.
    while (next_ < sections_.size()) {
        const Section& section = sections_[next_];
        if (!section.arrived || (section.package && !inHand_)) break;
        tellSection(section, itemFolder, told);
        // The section counts as told even when nothing in it was certain, so it won't tell its own
        // downloads later.
        told_.insert(section.id);
        ++next_;
    }
    return told;
}

void ItemPlan::tellSection(const Section& section, const Text& itemFolder,
                           std::vector<ExpectedFetch>& told) {
    const bool sorted = setup_.options.sortedSaving;
    // test is the folder searched for existing files, target the one written to. Under sorted
    // saving they differ for main pictures and style sheets: the item folder is tested, a
    // sub-folder written.
    Text test = itemFolder;
    Text target = itemFolder;
    bool byCount = sorted;
    if (section.package) {
        const JobOptions& options = setup_.options;
        target = options.combinedPackage() ? setup_.jobFolder + combinedPackageFolderName()
                                           : itemFolder + separatePackageFolderName();
        test = target;
        byCount = false;
        written_.insert(asciiLowered(options.combinedPackage()
                                         ? setup_.jobFolder + combinedPackageFileName()
                                         : itemFolder + separatePackageFileName()));
    } else if (section.id == ItemSection::main) {
        if (sorted) target += mainPicturesFolderName();
    } else if (section.source >= 0) {
        if (sorted) target += descriptionFolderName();
        test = target;
        byCount = descriptionCountsNames(section.source, sorted);
    } else if (sorted) {
        target += otherPicturesFolderName();
    }

    // Names counted from the successes shift after a failure: certain only in a folder that
    // holds no file and that no earlier section writes into.
    const bool countedCertain =
        !byCount || (writtenFolders_.count(asciiLowered(test)) == 0 && !disk_.holdsFiles(test));
    std::set<Text> names;
    std::set<Text> addresses;
    for (const PlannedDownload& download : section.planned) {
        // With an uncertain count nothing is told, but the bookkeeping after the loop must still
        // run for the sections that follow.
        if (!countedCertain) break;
        if (!isUsableFileName(download.name)) continue;
        if (addresses_.count(download.address) > 0) continue;
        // A repeated address is told once, yet its number is used up: A, A, B planned as 1.jpg,
        // 2.jpg, 3.jpg are told as A to 1.jpg and B to 3.jpg.
        if (!addresses.insert(download.address).second) continue;
        if (!byCount) {
            if (!names.insert(download.name).second) continue;
            if (written_.count(asciiLowered(test + download.name)) > 0) continue;
            if (disk_.fileExists(test + download.name)) continue;
        }
        told.push_back(ExpectedFetch{setup_.line, download.address, target + download.name, {}});
    }
    // Everything planned is entered, told or not, since the item may still write it. This waits
    // until the loop is done, as addresses_ must hold only earlier sections' addresses while the
    // loop tests against it.
    for (const PlannedDownload& download : section.planned) {
        addresses_.insert(download.address);
        written_.insert(asciiLowered(target + download.name));
    }
    writtenFolders_.insert(asciiLowered(target));
    if (section.source >= 0 && sorted)
        written_.insert(asciiLowered(target + descriptionPageName()));
}

bool toldAhead(const ItemPageState& state, int section) {
    // Asking has an effect: when the plan answers no, it also closes itself. Ask only when the
    // section is ready to tell its own downloads; without a plan the answer is false.
    return state.plan && state.plan->tookSection(section);
}

}  // namespace lansong
