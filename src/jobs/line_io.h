// What a line's worker fetches, tests, creates, reads and writes goes through one small
// interface, so that the real steps can run against something other than the network and the
// disk (benchmarks, tests). The default is the foundation.
#pragma once

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "foundation/text.h"

namespace lansong {

class HttpClient;
class MainWindowModel;
struct DownloadJob;

// A fetch's body, or why there is none in the words the window shows.
struct FetchResult {
    Bytes body;    // the body of a final 2xx response; empty when the fetch failed
    Text failure;  // empty when the fetch succeeded

    bool succeeded() const { return failure.empty(); }
};

// Why a write failed, in the words the window shows; empty when it succeeded.
struct WriteResult {
    Text failure;

    bool succeeded() const { return failure.empty(); }
};

class LineIo {
public:
    virtual ~LineIo() = default;

    // httpGet's contract, with the reason of a failure. An empty body is a failure too: no
    // worker has a use for one.
    virtual FetchResult fetch(const Text& address) = 0;
    virtual bool fileExists(const Text& path) = 0;
    // One folder level; an existing folder is left as it is. True when the folder is there.
    virtual bool createFolder(const Text& path) = 0;
    // A file the steps wrote before ("详情.html"): never through a symlink, only a regular
    // file, at most kMaxFileBytes; empty otherwise.
    virtual Bytes readFile(const Text& path) = 0;
    // A file the user names (a data package): links followed, only a regular file, at most
    // kMaxFileBytes, and why not.
    virtual FileContent readInputFile(const Text& path) = 0;
    // Whole or nothing.
    [[nodiscard]] virtual WriteResult writeFile(const Text& path, const Bytes& content) = 0;

    // Everything the steps create, test and read back from now on lies below `folder` (the
    // save folder, as the job starts): below it, nothing is reached through a symlink.
    virtual void workBelow(const Text& folder) { static_cast<void>(folder); }
};

// The network through an HTTP client, and the file system. While the client waits to try an
// address again, the status line of the job's line says so; then it shows what it showed.
class FoundationIo final : public LineIo {
public:
    FoundationIo(HttpClient& http, MainWindowModel& model, const DownloadJob& job)
        : http_(http), model_(model), job_(job) {}

    FetchResult fetch(const Text& address) override;
    bool fileExists(const Text& path) override;
    bool createFolder(const Text& path) override;
    Bytes readFile(const Text& path) override;
    FileContent readInputFile(const Text& path) override;
    [[nodiscard]] WriteResult writeFile(const Text& path, const Bytes& content) override;
    void workBelow(const Text& folder) override { files_ = FolderTree(folder); }

private:
    HttpClient& http_;
    MainWindowModel& model_;
    const DownloadJob& job_;
    // Set on the main thread while no worker runs, like the job's fields.
    FolderTree files_;
};

}  // namespace lansong
