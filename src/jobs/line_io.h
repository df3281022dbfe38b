// What a line's worker fetches, tests, creates, reads and writes goes through one small
// interface, so that the real steps can run against something other than the network and the
// disk (benchmarks, tests). The default is the foundation.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/content_mark.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/download_job.h"
#include "jobs/look_ahead.h"
#include "jobs/reason.h"

namespace lansong {

class HttpClient;
class JobReport;
struct DownloadJob;

// A fetch's body, or why there is none.
struct FetchResult {
    Bytes body;                    // the body of a final 2xx response; empty when the fetch failed
    Reason failure;                // none when the fetch succeeded
    std::string contentType = {};  // as the answer named it; empty when it named none

    bool succeeded() const { return failure.none(); }
};

// A fetch's body made text (up to its first zero byte, as textOfBytes), or why there is none.
struct TextFetchResult {
    Text text;
    Reason failure;                // none when the fetch succeeded
    std::string contentType = {};  // as the answer named it; empty when it named none

    bool succeeded() const { return failure.none(); }
};

// A download's failure: of its fetch, or of writing its file; both none when it succeeded.
struct DownloadResult {
    Reason fetchFailure;
    Reason writeFailure;
    ContentMark written = {};  // the file's size and digest, when it succeeded

    bool succeeded() const { return fetchFailure.none() && writeFailure.none(); }
};

// Why a write failed; none when it succeeded.
struct WriteResult {
    Reason failure;

    bool succeeded() const { return failure.none(); }
};

// A body that the worker of a line will fetch, or a download it will make, whatever the lines
// before it bring.
struct ExpectedFetch {
    int line = 0;  // the job's line (its cursor)
    Text address;
    // The file the line's download of it writes; empty for a body the worker fetches.
    Text path;
    // What the same line will fetch for certain once this body has come, in order (their line
    // is this one's); may be empty. Called on another thread: it may use nothing but its own
    // copies and what is safe to share. `contentType` is the answer's.
    std::function<std::vector<ExpectedFetch>(const Bytes& body, const std::string& contentType)>
        then;
};

class LineIo {
public:
    virtual ~LineIo() = default;

    // httpGet's contract, with the reason of a failure. An empty body is a failure too: no
    // worker has a use for one.
    virtual FetchResult fetch(const Text& address) = 0;
    // fetch() for a body wanted as text (a page): it fails as fetch() does, and where the I/O
    // can, a large body is held once on the way rather than as bytes and as text.
    virtual TextFetchResult fetchText(const Text& address) {
        FetchResult fetched = fetch(address);
        return TextFetchResult{textOfBytes(fetched.body), fetched.failure, fetched.contentType};
    }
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
    // Whether the folder holds a file (not counting folders); false for a missing folder.
    virtual bool holdsFiles(const Text& folder) = 0;

    // The downloads the worker will ask for next, in order, so they may be fetched ahead.
    virtual void expect(const std::vector<Download>& upcoming) { static_cast<void>(upcoming); }
    // The bodies that this line and lines to come will fetch, so they may be fetched ahead;
    // those of a line handed over before are left out.
    virtual void expectFetches(const std::vector<ExpectedFetch>& upcoming) {
        static_cast<void>(upcoming);
    }
    // More for a line handed over before, learnt once the line is in hand.
    virtual void expectMoreFetches(const std::vector<ExpectedFetch>& upcoming) {
        static_cast<void>(upcoming);
    }
    // Fetches `address` into the file `path`, whole or not at all.
    [[nodiscard]] virtual DownloadResult download(const Text& address, const Text& path) {
        FetchResult fetched = fetch(address);
        if (!fetched.succeeded()) return DownloadResult{fetched.failure, Reason()};
        return DownloadResult{Reason(), writeFile(path, fetched.body).failure,
                              contentMarkOf(fetched.body)};
    }

    // A file this line downloaded before (`mark` its size and digest) copied whole to `path`:
    // the same address asked for again. False when it could not be.
    [[nodiscard]] virtual bool copyDownload(const Text& from, const Text& path,
                                            const ContentMark& mark) {
        static_cast<void>(mark);
        return copyFile(from, path);
    }

    // Everything the steps create, test and read back from now on lies below `folder` (the
    // save folder, as the job starts): below it, nothing is reached through a symlink.
    virtual void workBelow(const Text& folder) { static_cast<void>(folder); }
    // The line at `address` met a wall: its host is asked nothing more by this job.
    virtual void metWall(const Text& address, const MetWall& wall) {
        static_cast<void>(address);
        static_cast<void>(wall);
    }
};

// Transfers at once by default, and at most to one host. A job's pictures nearly all come from
// one picture server, so the per-host cap is what bounds a job: on a 50 ms round trip (see
// bench/parallel_vs_curl.sh), 200 pictures took 1.45 s with 8 to one host, 1.04 s with 12 and
// 0.85 s with 16, where curl -Z with 16 at once takes 0.81 s. 16 matches the downloader we
// measure against; a higher default would ask more of a shop's server than that.
inline constexpr int kDefaultParallel = 16;
inline constexpr int kParallelPerHost = 16;

// The network through an HTTP client, and the file system. While the client waits to try an
// address again, the job's status line says so; then it shows what it showed.
// Downloads stream into their file (a part file made through the job's FolderTree); with more
// than one transfer at a time, those handed to expect() are fetched ahead, and so are the bodies
// handed to expectFetches() (and the downloads of lines to come), which wait in part files in the
// job folder and are moved into place when their line takes them.
class FoundationIo final : public LineIo {
public:
    // A job begins with every host open: a wall met by an earlier job has been passed since.
    FoundationIo(HttpClient& http, JobReport& report, const DownloadJob& job)
        : http_(http), report_(report), job_(job) {
        http_.openHosts();
    }
    ~FoundationIo() override;

    // Transfers at once (1: one at a time, nothing fetched ahead) and at most to one host.
    // Set before a job starts, never while one runs.
    void setParallel(int parallel, int perHost);

    FetchResult fetch(const Text& address) override;
    TextFetchResult fetchText(const Text& address) override;
    bool fileExists(const Text& path) override;
    bool createFolder(const Text& path) override;
    Bytes readFile(const Text& path) override;
    FileContent readInputFile(const Text& path) override;
    [[nodiscard]] WriteResult writeFile(const Text& path, const Bytes& content) override;
    bool holdsFiles(const Text& folder) override;
    void expect(const std::vector<Download>& upcoming) override;
    void expectFetches(const std::vector<ExpectedFetch>& upcoming) override;
    void expectMoreFetches(const std::vector<ExpectedFetch>& upcoming) override;
    [[nodiscard]] DownloadResult download(const Text& address, const Text& path) override;
    void workBelow(const Text& folder) override;
    void metWall(const Text& address, const MetWall& wall) override;
    // Drops whatever was fetched ahead and not taken: the job is over.
    void forgetAhead();
    // Ends the transfer threads, once a dropped transfer still under way is over: a window that
    // stays open should not keep them.
    void endTransfers();

private:
    std::vector<AheadFetch> aheadOf(const std::vector<ExpectedFetch>& upcoming) const;
    // Fetches with the client's retries, the status line telling of each wait.
    FetchOptions optionsShowingRetries(Text& shownBefore, bool& retried);
    // What the look-ahead has for a fetch of `address`: a body waiting in its part file, or how
    // its fetch went; nothing when it has not been asked for.
    std::optional<Prefetched> takeFetchedAhead(const Text& address);

    HttpClient& http_;
    JobReport& report_;
    const DownloadJob& job_;
    std::unique_ptr<LookAhead> lookAhead_;
    // The tree as the job set it; a transfer ahead of a job that ended may still read it.
    FolderTree files() const;

    mutable std::mutex filesMutex_;
    FolderTree files_;
};

}  // namespace lansong
