#include "harvest/picture_rules.h"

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

NumberedMatches harvestMatchesTaken(const Text& text, const Text& pattern,
                                    const std::function<bool(const Text& match)>& takes) {
    NumberedMatches matches;
    regexForEachMatch(pattern, text, [&](const Text& match) {
        ++matches.count;
        if (takes(match)) matches.taken.emplace_back(matches.count, match);
    });
    return matches;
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

// List order matters: with "_b" before "_b.jpg", "a.jpg_b.jpg" becomes "a.jpg.jpg"; the other way
// round it becomes "a.jpg".
Text stripSuffixes(const Text& address, const std::vector<Text>& suffixes) {
    Text result = address;
    for (const Text& suffix : suffixes) removeIfPresent(result, suffix);
    return result;
}

bool isPictureAddress(const Text& address) {
    return findText(address, ".jpg") != -1 || findText(address, ".gif") != -1 ||
           findText(address, ".png") != -1;
}

// An address with none of the three also gives ".png", so test it with isPictureAddress first
// where that matters.
Text pictureExtension(const Text& address) {
    if (findText(address, ".jpg") != -1) return ".jpg";
    if (findText(address, ".gif") != -1) return ".gif";
    return ".png";
}

}  // namespace lansong
