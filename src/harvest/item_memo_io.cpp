#include "harvest/item_memo_io.h"

#include <set>

#include "foundation/files.h"

namespace lansong {

Bytes ItemMemoIo::fetch(const Text& address) {
    const auto kept = bodies_.find(address);
    if (kept != bodies_.end()) return kept->second;
    Bytes body = inner_.fetch(address);
    if (!body.empty()) bodies_[address] = body;
    return body;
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

bool ItemMemoIo::download(const Text& address, const Text& path) {
    const auto kept = files_.find(address);
    // A copy of the earlier file, when it is still there to be copied.
    if (kept != files_.end() && inner_.fileExists(kept->second))
        return copyFile(kept->second, path);
    if (!inner_.download(address, path)) return false;
    files_[address] = path;
    return true;
}

}  // namespace lansong
