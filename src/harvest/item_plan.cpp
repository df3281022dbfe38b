// The item's plan (see item_plan.h): its sections worked out as their bodies arrive, and the
// downloads that are certain handed over to the look-ahead.
#include "harvest/item_plan.h"

#include <utility>

#include "foundation/bytes.h"
#include "foundation/page_charset.h"
#include "harvest/description_pictures.h"
#include "harvest/item_page_head.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/picture_names.h"
#include "jobs/picture_download.h"
#include "package/package_file.h"
#include "sites/page_shape.h"
#include "sites/picture_rules.h"
#include "sites/site_rules.h"

namespace lansong {

std::shared_ptr<ItemPlan> ItemPlan::make(ItemPlanSetup setup, LineIo& disk) {
    auto plan = std::make_shared<ItemPlan>(std::move(setup), disk);
    plan->clockName_ = plan->setup_.clockName;
    return plan;
}

ExpectedFetch ItemPlan::pageFetch() {
    std::shared_ptr<ItemPlan> self = shared_from_this();
    return ExpectedFetch{setup_.line, setup_.address, Text(),
                         [self](const Bytes& body, const std::string& contentType) {
                             return self->pageArrived(body, contentType);
                         }};
}

std::vector<ExpectedFetch> ItemPlan::pageArrived(const Bytes& body,
                                                 const std::string& contentType) {
    const JobOptions& options = setup_.options;
    const bool sorted = options.sortedSaving;
    // The page as the head reads it.
    Text text = textOfBytes(body);
    readPageText(text, contentType);
    // The item fetches the page once more for a style sheet at its own address: the page as sent.
    std::vector<PlannedPicture> pageAsSheet;
    if (options.otherPictures) pageAsSheet = styleSheetPictures(text);
    const PageReading reading{setup_.address, options.otherPictures,
                              options.package && options.detailPictures};
    PagePlan page = readItemPage(text, reading);
    if (!page.looksLikeItem) return {};

    std::vector<Section> sections;
    if (options.mainPictures) {
        Section main;
        main.id = ItemSection::main;
        main.arrived = true;
        main.groups.push_back({Place::main, sorted,
                               plannedNames(page.mainPictures, sorted, SectionNaming::numbered)});
        main.groups.push_back(
            {Place::main, false,
             plannedNames(page.propertyPictures, sorted, SectionNaming::numbered)});
        if (options.video) {
            std::vector<PlannedPicture> videos;
            for (const Text& address : page.videos)
                videos.push_back(videoPicture(address, static_cast<int>(videos.size()) + 1));
            main.groups.push_back(
                {Place::item, false, plannedNames(videos, sorted, SectionNaming::numbered)});
        }
        sections.push_back(std::move(main));
    }
    if (options.detailPictures) {
        for (std::size_t i = 0; i < page.descriptions.size(); ++i) {
            const DescriptionPlan& plan = page.descriptions[i];
            if (!plan.runs || plan.addresses.empty()) continue;
            Section description;
            description.id = ItemSection::description(static_cast<int>(i));
            description.description = static_cast<int>(i);
            // The first address: a later one is fetched only when the first fails.
            description.body = plan.addresses.front();
            // At the page's own address it is the page as sent, which is not kept here: the
            // plan stops at it.
            sections.push_back(std::move(description));
        }
        const RecordFields& record = page.record;
        if (options.package && record.exports && record.exportsForAddress) {
            Section package;
            package.id = ItemSection::package;
            package.arrived = true;
            package.groups.push_back({Place::package, false, plannedPackagePictures(record)});
            sections.push_back(std::move(package));
        }
    }
    for (const PlannedStyleSheet& sheet : page.styleSheets) {
        Section section;
        section.id = ItemSection::styleSheet(sheet.match);
        section.body = sheet.address;
        if (sheet.address == setup_.address) {
            section.arrived = true;
            section.groups.push_back({Place::styleSheet, sorted,
                                      plannedNames(pageAsSheet, sorted, SectionNaming::numbered)});
        }
        sections.push_back(std::move(section));
    }

    // Each body once: the item keeps what it fetched.
    std::vector<ExpectedFetch> following;
    std::set<Text> bodies{setup_.address, Text()};
    std::shared_ptr<ItemPlan> self = shared_from_this();
    for (const Section& section : sections) {
        if (!bodies.insert(section.body).second) continue;
        const Text address = section.body;
        following.push_back(
            ExpectedFetch{setup_.line, address, Text(),
                          [self, address](const Bytes& got, const std::string& type) {
                              return self->bodyArrived(address, got, type);
                          }});
    }

    const std::lock_guard<std::mutex> lock(mutex_);
    page.mainPictures.clear();
    page.propertyPictures.clear();
    page.record = RecordFields();
    page_ = std::move(page);
    sections_ = std::move(sections);
    pageIn_ = true;
    for (ExpectedFetch& fetch : advance()) following.push_back(std::move(fetch));
    return following;
}

std::vector<ExpectedFetch> ItemPlan::bodyArrived(const Text& address, const Bytes& body,
                                                 const std::string& contentType) {
    Text text = textOfBytes(body);
    readPageText(text, contentType);
    const bool sorted = setup_.options.sortedSaving;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (Section& section : sections_) {
        if (section.arrived || section.body != address) continue;
        section.arrived = true;
        if (section.description >= 0) {
            const DescriptionPlan& plan =
                page_.descriptions[static_cast<std::size_t>(section.description)];
            const DescriptionDocument document = page_.shape->readDescription(plan, text);
            const SectionNaming naming = namingOf(plan.naming);
            section.groups.push_back({Place::description, namesCountDownloads(sorted, naming),
                                      plannedNames(document.pictures, sorted, naming)});
        } else {
            section.groups.push_back(
                {Place::styleSheet, sorted,
                 plannedNames(styleSheetPictures(text), sorted, SectionNaming::numbered)});
        }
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
    if (handedOver_.count(section) > 0) return true;
    closed_ = true;
    return false;
}

std::vector<ExpectedFetch> ItemPlan::advance() {
    std::vector<ExpectedFetch> foreseen;
    if (closed_ || !pageIn_ || setup_.reach == PlanReach::bodiesOnly) return foreseen;
    if (setup_.reach == PlanReach::bodiesFirst && !inHand_) return foreseen;
    const bool sorted = setup_.options.sortedSaving;
    Text itemFolder = setup_.jobFolder;
    if (sorted) {
        // A folder named by the clock waits for the clock's reading.
        if (!namesItem(setup_.address) && page_.itemNumber.empty() && clockName_.empty())
            return foreseen;
        itemFolder += itemFolderNameOf(setup_.address, clockName_, page_);
        if (rightText(itemFolder, 1) != "\\") itemFolder += "\\";
    }
    while (next_ < sections_.size()) {
        const Section& section = sections_[next_];
        if (!section.arrived || (section.id == ItemSection::package && !inHand_)) break;
        foreseeSection(section, itemFolder, foreseen);
        handedOver_.insert(section.id);
        ++next_;
    }
    return foreseen;
}

void ItemPlan::foreseeSection(const Section& section, const Text& itemFolder,
                              std::vector<ExpectedFetch>& foreseen) {
    for (const Group& group : section.groups) foreseeGroup(group, itemFolder, foreseen);
}

void ItemPlan::foreseeGroup(const Group& group, const Text& itemFolder,
                            std::vector<ExpectedFetch>& foreseen) {
    // A group with nothing to save writes nothing: it holds no later test back.
    if (group.planned.empty() && group.place != Place::package) return;
    const JobOptions& options = setup_.options;
    const bool sorted = options.sortedSaving;
    Text test = itemFolder;
    Text target = itemFolder;
    switch (group.place) {
        case Place::main:
            if (sorted) target += mainPicturesFolderName();
            break;
        case Place::item:
            break;
        case Place::description:
            if (sorted) target += descriptionFolderName();
            test = target;
            break;
        case Place::styleSheet:
            if (sorted) target += otherPicturesFolderName();
            break;
        case Place::package:
            target = options.combinedPackage() ? setup_.jobFolder + combinedPackageFolderName()
                                               : itemFolder + separatePackageFolderName();
            test = target;
            written_.insert(asciiLowered(options.combinedPackage()
                                             ? setup_.jobFolder + combinedPackageFileName()
                                             : itemFolder + separatePackageFileName()));
            break;
    }

    // Names counted from the successes shift after a failure: certain only in a folder that
    // holds no file and that no earlier section writes into.
    const bool countedCertain = !group.byCount || (writtenFolders_.count(asciiLowered(test)) == 0 &&
                                                   !disk_.holdsFiles(test));
    std::set<Text> names;
    std::set<Text> addresses;
    for (const PlannedDownload& download : group.planned) {
        if (!countedCertain) break;
        if (!isUsableFileName(download.name)) continue;
        if (addresses_.count(download.address) > 0) continue;
        if (!addresses.insert(download.address).second) continue;
        if (!group.byCount) {
            if (!names.insert(download.name).second) continue;
            if (written_.count(asciiLowered(test + download.name)) > 0) continue;
            if (disk_.fileExists(test + download.name)) continue;
        }
        foreseen.push_back(
            ExpectedFetch{setup_.line, download.address, target + download.name, {}});
    }
    for (const PlannedDownload& download : group.planned) {
        addresses_.insert(download.address);
        written_.insert(asciiLowered(target + download.name));
    }
    writtenFolders_.insert(asciiLowered(target));
    if (group.place == Place::description && sorted)
        written_.insert(asciiLowered(target + descriptionPageName()));
}

bool planHandedOver(const ItemPageState& state, int section) {
    return state.ahead && state.ahead->tookSection(section);
}

}  // namespace lansong
