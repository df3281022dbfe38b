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

const std::vector<Text>& thumbnailSuffixes() {
    static const std::vector<Text> suffixes = {
        "_60x60.jpg",   "_230x230.jpg", "_180x180.jpg", "_310x310.jpg", "_130x130.jpg",
        "_240x240.jpg", "_270x270.jpg", "_50x50.jpg",   "_150x150.jpg", "_60x60q90.jpg",
        "_30x30.jpg",   "_40x40.jpg",   "_120x120.jpg", "_310x310.jpg", "_64x64.jpg",
        "_400x400.jpg", "_.webp",
    };
    return suffixes;
}

const std::vector<Text>& styleSheetSuffixes() {
    static const std::vector<Text> suffixes = {"_30x30.jpg", "_160x160.jpg", "_40x40.jpg",
                                               "_.webp"};
    return suffixes;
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

}  // namespace lansong
