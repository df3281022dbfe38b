// One fetch per address per item: the item's sections ask for some addresses twice (a main
// picture again for the data package, a zoom picture twice). Wrapped around the line's I/O for
// one item, it keeps each body fetched as bytes and each downloaded file's place, and answers a
// second request from them; all is dropped with the item. The page, fetched as text, is the
// item's own from then on (no section asks for it again) and is not held a second time here.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "jobs/line_io.h"

namespace lansong {

class ItemMemoIo final : public LineIo {
public:
    explicit ItemMemoIo(LineIo& inner) : inner_(inner) {}

    FetchResult fetch(const Text& address) override;
    // Passed on, nothing kept; a body kept from fetch() is made text instead.
    TextFetchResult fetchText(const Text& address) override;
    bool fileExists(const Text& path) override { return inner_.fileExists(path); }
    bool createFolder(const Text& path) override { return inner_.createFolder(path); }
    Bytes readFile(const Text& path) override { return inner_.readFile(path); }
    FileContent readInputFile(const Text& path) override { return inner_.readInputFile(path); }
    void workBelow(const Text& folder) override { inner_.workBelow(folder); }
    [[nodiscard]] WriteResult writeFile(const Text& path, const Bytes& content) override {
        return inner_.writeFile(path, content);
    }
    bool holdsFiles(const Text& folder) override { return inner_.holdsFiles(folder); }
    // What the item has already is not fetched ahead.
    void expect(const std::vector<Download>& upcoming) override;
    // A body the item holds already (a saved page's document): a fetch of its address is it.
    void keep(const Text& address, FetchResult body) { bodies_[address] = std::move(body); }
    [[nodiscard]] DownloadResult download(const Text& address, const Text& path) override;
    [[nodiscard]] bool copyDownload(const Text& from, const Text& path,
                                    const ContentMark& mark) override {
        return inner_.copyDownload(from, path, mark);
    }

private:
    LineIo& inner_;
    std::map<Text, FetchResult> bodies_;  // those that succeeded
    // address -> the file it was downloaded to, and that file's mark
    std::map<Text, std::pair<Text, ContentMark>> files_;
};

}  // namespace lansong
