// The item's memo of fetches and downloads around the line's I/O (see item_memo_io.h).
#include "harvest/item_memo_io.h"

#include <set>

namespace lansong {

FetchResult ItemMemoIo::fetch(const Text& address) {
    const auto kept = bodies_.find(address);
    if (kept != bodies_.end()) return kept->second;
    FetchResult fetched = inner_.fetch(address);
    if (fetched.succeeded()) bodies_[address] = fetched;
    return fetched;
}

TextFetchResult ItemMemoIo::fetchText(const Text& address) {
    const auto kept = bodies_.find(address);
    if (kept != bodies_.end()) {
        return TextFetchResult{textOfBytes(kept->second.body), Reason(), kept->second.contentType};
    }
    return inner_.fetchText(address);
}

// An address the item has is copied, not fetched; one that comes twice is fetched again only
// when its first download fails, so only the first is certain.
void ItemMemoIo::expect(const std::vector<Download>& upcoming) {
    std::vector<Download> needed;
    std::set<Text> addresses;
    for (const Download& download : upcoming) {
        if (files_.count(download.address) > 0) continue;
        if (addresses.insert(download.address).second) needed.push_back(download);
    }
    inner_.expect(needed);
}

DownloadResult ItemMemoIo::download(const Text& address, const Text& path) {
    const auto kept = files_.find(address);
    // A copy of the earlier file, when it is still there to be copied.
    if (kept != files_.end() && inner_.fileExists(kept->second.first) &&
        inner_.copyDownload(kept->second.first, path, kept->second.second)) {
        return DownloadResult{Reason(), Reason(), kept->second.second};
    }
    DownloadResult result = inner_.download(address, path);
    if (result.succeeded()) files_[address] = {path, result.written};
    return result;
}

}  // namespace lansong
