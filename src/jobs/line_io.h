// What a line's worker fetches, tests, creates, reads and writes goes through one small
// interface, so that the real steps can run against something other than the network and the
// disk (benchmarks, tests). The default is the foundation.
#pragma once

#include <memory>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/text.h"
#include "jobs/look_ahead.h"

namespace lansong {

class HttpClient;

class LineIo {
public:
    virtual ~LineIo() = default;

    // httpGet's contract: the body of a final 2xx response, empty for anything else.
    virtual Bytes fetch(const Text& address) = 0;
    virtual bool fileExists(const Text& path) = 0;
    // One folder level; an existing folder is left as it is. True when the folder is there.
    virtual bool createFolder(const Text& path) = 0;
    virtual Bytes readFile(const Text& path) = 0;
    // Whole or nothing; false when the file could not be written.
    [[nodiscard]] virtual bool writeFile(const Text& path, const Bytes& content) = 0;
    // Whether the folder holds a file (not counting folders); false for a missing folder.
    virtual bool holdsFiles(const Text& folder) = 0;

    // The downloads the worker will ask for next, in order, so they may be fetched ahead.
    virtual void expect(const std::vector<Download>& upcoming) { static_cast<void>(upcoming); }
    // Fetches `address` into the file `path`, whole or not at all. False when nothing was
    // written (the fetch or the write failed).
    [[nodiscard]] virtual bool download(const Text& address, const Text& path) {
        const Bytes body = fetch(address);
        return !body.empty() && writeFile(path, body);
    }
};

// Transfers at once by default, and at most to one host: measured on a 50 ms round trip (see
// bench/parallel_vs_curl.sh), 8 come within reach of the fastest parallel downloaders while a
// shop's picture server sees no more connections than a browser opens.
inline constexpr int kDefaultParallel = 8;
inline constexpr int kParallelPerHost = 6;

// The network through an HTTP client, and the file system. Downloads stream into their file;
// with more than one transfer at a time, those told to expect() are fetched ahead.
class FoundationIo final : public LineIo {
public:
    explicit FoundationIo(HttpClient& http) : http_(http) {}
    ~FoundationIo() override;

    // Transfers at once (1: one at a time, nothing fetched ahead) and at most to one host.
    // Set before a job starts, never while one runs.
    void setParallel(int parallel, int perHost);

    Bytes fetch(const Text& address) override;
    bool fileExists(const Text& path) override;
    bool createFolder(const Text& path) override;
    Bytes readFile(const Text& path) override;
    [[nodiscard]] bool writeFile(const Text& path, const Bytes& content) override;
    bool holdsFiles(const Text& folder) override;
    void expect(const std::vector<Download>& upcoming) override;
    [[nodiscard]] bool download(const Text& address, const Text& path) override;

private:
    HttpClient& http_;
    std::unique_ptr<LookAhead> lookAhead_;
};

}  // namespace lansong
