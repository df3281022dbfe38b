#include "jobs/line_io.h"

#include <unistd.h>

#include <optional>

#include "foundation/files.h"
#include "foundation/http_client.h"

namespace lansong {
namespace {

enum class PartFetch { written, finalFailure, otherFailure };

// The body into a part file beside `path`; the part file is left for the caller, or discarded
// when the fetch failed. A whole answer that is not a picture is final: asking again brings the
// same.
PartFetch fetchIntoPart(HttpClient& http, const Text& address, const Text& path, PartFile& part) {
    part = startPartFile(path);
    if (part.fd < 0) return PartFetch::otherFailure;
    bool written = true;
    std::size_t received = 0;
    const HttpResponse response = http.fetchInto(
        address, [&part, &written, &received](const std::uint8_t* data, std::size_t length) {
            received += length;
            written = writePart(part, data, length);
            return written;
        });
    // An empty body is no picture: nothing is written for it, as for a failure.
    if (response.succeeded() && written && received > 0) return PartFetch::written;
    discardPartFile(part);
    return response.transferred && written ? PartFetch::finalFailure : PartFetch::otherFailure;
}

// The host part of an address, for the cap per host: what stands between "//" and the path.
std::string hostOf(const Text& address) {
    const std::size_t start = address.find("//");
    if (start == Text::npos) return address;
    const std::size_t end = address.find_first_of("/?#", start + 2);
    return address.substr(start + 2, end == Text::npos ? Text::npos : end - start - 2);
}

}  // namespace

FoundationIo::~FoundationIo() = default;

void FoundationIo::setParallel(int parallel, int perHost) {
    lookAhead_.reset();
    if (parallel <= 1) return;
    lookAhead_ = std::make_unique<LookAhead>(
        parallel, perHost,
        [this](const Download& download) {
            PartFile part;
            switch (fetchIntoPart(http_, download.address, download.path, part)) {
                case PartFetch::written:
                    ::close(part.fd);
                    return Prefetched{true, false, part.temporary};
                case PartFetch::finalFailure:
                    return Prefetched{false, true, Text()};
                case PartFetch::otherFailure:
                    break;
            }
            return Prefetched{};
        },
        [](const Prefetched& prefetched) {
            PartFile part{prefetched.temporaryPath, -1};
            discardPartFile(part);
        },
        [](const Text& address) { return hostOf(address); });
}

void FoundationIo::expect(const std::vector<Download>& upcoming) {
    if (lookAhead_) lookAhead_->expect(upcoming);
}

bool FoundationIo::download(const Text& address, const Text& path) {
    if (lookAhead_) {
        const std::optional<Prefetched> ahead = lookAhead_->take(Download{address, path});
        if (ahead && ahead->ready) {
            PartFile part{ahead->temporaryPath, -1};
            return finishPartFile(part, path);
        }
        if (ahead && ahead->failed) return false;
    }
    PartFile part;
    if (fetchIntoPart(http_, address, path, part) != PartFetch::written) return false;
    return finishPartFile(part, path);
}

Bytes FoundationIo::fetch(const Text& address) {
    return httpGet(http_, address);
}

bool FoundationIo::fileExists(const Text& path) {
    return lansong::fileExists(path);
}

bool FoundationIo::createFolder(const Text& path) {
    return ensureFolder(path);
}

Bytes FoundationIo::readFile(const Text& path) {
    return lansong::readFile(path);
}

bool FoundationIo::writeFile(const Text& path, const Bytes& content) {
    return lansong::writeFile(path, content);
}

bool FoundationIo::holdsFiles(const Text& folder) {
    return folderHoldsFiles(folder);
}

}  // namespace lansong
