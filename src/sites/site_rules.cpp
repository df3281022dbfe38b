// The rules of the shop sites' addresses and titles (see site_rules.h).
#include "sites/site_rules.h"

#include "foundation/edge_encoding.h"

namespace lansong {

bool namesItem(const Text& address) {
    return findText(address, "id=") != -1;
}

Text itemIdOf(const Text& address) {
    return namesItem(address) ? textBetween(address, "id=", "&") : Text();
}

bool isAlibabaAddress(const Text& address) {
    return findText(address, GBK_TEXT(LANSONG_ALIBABA_DOMAIN)) != -1;
}

bool isExportableAddress(const Text& address) {
    return namesItem(address) || findText(address, GBK_TEXT(LANSONG_ALIBABA_DETAIL_HOST)) != -1;
}

Text newestFirst(const TextList& entries) {
    std::size_t size = 0;
    for (const Text& entry : entries) size += entry.size();
    Text joined;
    joined.reserve(size);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) joined += *it;
    return joined;
}

Text titleWithoutSiteMarks(const Text& title) {
    Text cleaned = title;
    for (const Text& piece :
         {GBK_TEXT("-淘宝网"), GBK_TEXT(LANSONG_TMALL_TITLE_SUFFIX), Text("..."), Text("-")}) {
        cleaned = removeText(cleaned, piece);
    }
    return cleaned;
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

}  // namespace lansong
