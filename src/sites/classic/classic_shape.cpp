// The shape of the classic item pages (see classic_shape.h).
#include "sites/classic/classic_shape.h"

#include <iterator>

#include "sites/classic/classic_record.h"
#include "sites/picture_rules.h"

namespace lansong {
namespace {

// The three ways a page names its description, in the order they run.
struct DescriptionSource {
    const char* test;           // the page must contain this
    const char* addressMarker;  // the address follows it, up to the next double quote
    bool carriesSavedPage;
    DescriptionNaming naming;
    int progressBeforePictures;
    int progressAfter;
};

const DescriptionSource kSources[] = {
    {"g_config.dynamicScript(\"", "g_config.dynamicScript(\"", false, DescriptionNaming::byPicture,
     0, 25},
    {"descUrl", "descUrl\":\"", true, DescriptionNaming::byPicture, 0, 50},
    {"data-tfs-url=", "data-tfs-url=\"", true, DescriptionNaming::byDownload, 60, 70},
};

// Nothing but spaces, full-width spaces, tabs and line breaks.
bool isBlank(const Text& text) {
    return trimText(removeText(removeText(removeText(text, "\t"), "\r"), "\n")).empty();
}

Text cleanedDescription(const Text& sourceText) {
    return replaceText(removeText(removeText(sourceText, "var desc='"), "';"), "</p>\\", "</p>");
}

}  // namespace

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

bool ClassicShape::holds(const Text&) const {
    return true;
}

PagePlan ClassicShape::read(Text& page, const PageReading& reading) const {
    PagePlan plan;
    plan.shape = this;
    // The style sheets are named in the page as sent; everything else reads it with every ")"
    // made a double quote, so an address in url(...) ends at a quote like one in an attribute.
    if (reading.styleSheets) readStyleSheets(page, plan);
    replaceCharacterInPlace(page, ')', '"');

    plan.titled = findText(page, "<title>") != -1;
    if (plan.titled) plan.title = textBetween(page, "<title>", "</title>");
    // Each match is looked at as it is found: of a page of many links only the pictures are kept.
    TextList pictureMatches;
    forEachMatch(page, addressPattern(), [&plan, &pictureMatches](const Text& match) {
        if (isPictureAddress(cleanAddress(match))) pictureMatches.push_back(match);
        Text address = stripSuffixes(cleanAddress(match), thumbnailSuffixes());
        if (findText(address, ".jpg") == -1) return;
        plan.mainPictures.push_back({std::move(address), ".jpg", Text()});
    });
    plan.looksLikeItem = looksLikeItemPage(page, pictureMatches);

    for (std::size_t i = 0; i < std::size(kSources); ++i) {
        const DescriptionSource& source = kSources[i];
        DescriptionPlan description;
        description.runs = findText(page, source.test) != -1;
        if (description.runs) {
            const Text address = textBetween(page, source.addressMarker, "\"");
            if (!address.empty()) description.addresses.push_back(address);
        }
        description.naming = source.naming;
        description.carriesSavedPage = source.carriesSavedPage;
        description.progressBeforePictures = source.progressBeforePictures;
        description.progressAfter = source.progressAfter;
        description.reading = static_cast<int>(i);
        plan.descriptions.push_back(std::move(description));
    }

    if (reading.record) plan.record = classicRecordFields(page, reading.address);
    return plan;
}

DescriptionDocument ClassicShape::readDescription(const DescriptionPlan&, const Text& body) const {
    DescriptionDocument document;
    // The pictures are found in the source as sent, before it is cleaned.
    for (const Text& match : harvestMatches(body, addressPattern())) {
        Text address = cleanAddress(match);
        if (!isPictureAddress(address)) continue;
        document.pictures.push_back({address, pictureExtension(address), Text()});
        document.written.push_back(std::move(address));
    }
    document.text = cleanedDescription(body);
    return document;
}

const ClassicShape& classicShape() {
    static const ClassicShape shape;
    return shape;
}

}  // namespace lansong
