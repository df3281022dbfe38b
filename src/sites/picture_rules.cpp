// Finding picture addresses in a text, and their names (see picture_rules.h).
#include "sites/picture_rules.h"

#include "foundation/regex_find.h"

namespace lansong {

const Text& addressPattern() {
    static const Text pattern = "http(.*?)\"";
    return pattern;
}

const Text& styleSheetPattern() {
    static const Text pattern = "http:\\/\\/(.*?)\\)";
    return pattern;
}

TextList harvestMatches(const Text& text, const Text& pattern) {
    return regexFindAll(pattern, text);
}

void forEachMatch(const Text& text, const Text& pattern,
                  const std::function<void(const Text& match)>& take) {
    regexForEachMatch(pattern, text, take);
}

namespace {

// Removes every `needle` in place; most addresses hold none, so nothing is copied for them.
void removeIfPresent(Text& text, const Text& needle) {
    if (findText(text, needle) != -1) text = removeText(text, needle);
}

}  // namespace

Text cleanAddress(const Text& match) {
    Text address = match;
    for (const char* mark : {")", "'", "\""}) removeIfPresent(address, mark);
    return address;
}

Text stripSuffixes(const Text& address, const std::vector<Text>& suffixes) {
    Text result = address;
    for (const Text& suffix : suffixes) removeIfPresent(result, suffix);
    return result;
}

bool isPictureAddress(const Text& address) {
    return findText(address, ".jpg") != -1 || findText(address, ".gif") != -1 ||
           findText(address, ".png") != -1;
}

Text pictureExtension(const Text& address) {
    if (findText(address, ".jpg") != -1) return ".jpg";
    if (findText(address, ".gif") != -1) return ".gif";
    return ".png";
}

std::vector<PlannedPicture> styleSheetPictures(const Text& styleSheet) {
    std::vector<PlannedPicture> pictures;
    for (const Text& match : harvestMatches(styleSheet, styleSheetPattern())) {
        if (!isPictureAddress(match)) continue;
        pictures.push_back({cleanAddress(match), pictureExtension(match), Text()});
    }
    return pictures;
}

Text styleSheetAddress(const Text& match) {
    return stripSuffixes(cleanAddress(match), styleSheetSuffixes());
}

void readStyleSheets(const Text& page, PagePlan& plan) {
    plan.pageAddresses = 0;
    forEachMatch(page, addressPattern(), [&plan](const Text& match) {
        const int j = ++plan.pageAddresses;
        Text address = styleSheetAddress(match);
        if (findText(address, ".css") != -1) plan.styleSheets.push_back({j, std::move(address)});
    });
}

}  // namespace lansong
