// The foundation's I/O for a line (see line_io.h): fetches with the status line's retries,
// downloads streamed into part files, and what the look-ahead fetched taken in place.
#include "jobs/line_io.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "foundation/answer_kind.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/streamed_text.h"
#include "jobs/download_job.h"
#include "jobs/failures.h"
#include "jobs/job_report.h"

namespace lansong {
namespace {

// What of a download's beginning is kept to tell what it is.
constexpr std::size_t kAnswerHead = 64 * 1024;

// The body streamed into a part file beside `path`. When it succeeds, the part file is left for
// the caller to put in place; otherwise it is gone and the result says why. `passing` tells a
// failure that another try might mend. Where no part file can be made beside `path`, it is made
// beside `spare` when one is given, and `spareUsed` says so.
// `mark` gets the body's size and digest.
DownloadResult fetchIntoPart(HttpClient& http, const FolderTree& files, const FetchOptions& options,
                             const Text& address, const Text& path, PartFile& part,
                             std::optional<HttpResponse>& passing, ContentMark& mark,
                             const Text& spare = Text(), bool* spareUsed = nullptr,
                             std::string* contentType = nullptr, bool media = true) {
    passing.reset();
    part = files.startPartFile(path);
    if (part.fd < 0 && !spare.empty() && spareUsed != nullptr) {
        part = files.startPartFile(spare);
        *spareUsed = part.fd >= 0;
    }
    if (part.fd < 0) return DownloadResult{Reason(), reasonOf(partFailure(part))};
    bool writeFailed = false;
    std::size_t received = 0;
    ContentDigest digest;
    // The beginning, to tell a picture from a web page (and a web page that is a wall).
    std::string head;
    const BodySink sink = [&](const std::uint8_t* data, std::size_t length) {
        if (head.size() < kAnswerHead) {
            head.append(reinterpret_cast<const char*>(data),
                        std::min(length, kAnswerHead - head.size()));
        }
        received += length;
        digest.add(data, length);
        writeFailed = !writePart(part, data, length);
        return !writeFailed;
    };
    const HttpResponse response = http.fetchInto(address, options, sink, [&] {
        received = 0;
        static_cast<void>(digest.finish());
        head.clear();
        writeFailed = !rewindPart(part);
    });
    if (writeFailed) {
        const Reason failure = reasonOf(partFailure(part));
        discardPartFile(part);
        return DownloadResult{Reason(), failure};
    }
    if (media && response.succeeded() && received > 0 &&
        isWebPageAnswer(head, response.contentType)) {
        discardPartFile(part);
        const WallRules& walls = http.wallRules();
        const Wall wall = walls.answer ? walls.answer(head, response.contentType) : Wall::none;
        return DownloadResult{
            wall != Wall::none ? wallReason(wall, address) : reasonOf(ReasonKind::notAPicture),
            Reason()};
    }
    // An empty body is no picture: nothing is written for it, as for a failure.
    if (response.succeeded() && received > 0) {
        mark = digest.finish();
        if (contentType != nullptr) *contentType = response.contentType;
        return DownloadResult{};
    }
    discardPartFile(part);
    if (isPassingFailure(response)) {
        passing = response;
        passing->body.clear();
    }
    return DownloadResult{
        response.succeeded() ? reasonOf(ReasonKind::emptyBody) : reasonOf(response), Reason()};
}

// A body fetched ahead is read for what it names only up to this size: a larger one (a hostile
// page of hundreds of MB) waits on disk until its worker takes it, so that a worker holds one
// such page at a time; its worker asks for what it names when it gets there.
constexpr std::size_t kLargestBodyReadAhead = std::size_t{8} << 20;

// A body fetched ahead, read back from its temporary file, which is then gone.
std::optional<Bytes> readBack(const Prefetched& prefetched) {
    FileContent content = readPartFile(prefetched.part);
    PartFile part = prefetched.part;
    discardPartFile(part);
    if (content.failure != ReadFailure::None || content.bytes.empty()) return std::nullopt;
    return std::move(content.bytes);
}

// The same, read straight into text.
std::optional<Text> readBackText(const Prefetched& prefetched) {
    TextContent content = readPartFileAsText(prefetched.part);
    PartFile part = prefetched.part;
    discardPartFile(part);
    if (content.failure != ReadFailure::None || content.bytes == 0) return std::nullopt;
    return std::move(content.text);
}

}  // namespace

// The transfers ahead use the tree below: they end first.
FoundationIo::~FoundationIo() {
    lookAhead_.reset();
}

FetchOptions FoundationIo::optionsShowingRetries(Text& shownBefore, bool& retried) {
    FetchOptions options = http_.fetchOptions();
    retried = false;
    options.onRetry = [this, &shownBefore, &retried](const RetryNotice& notice) {
        if (!retried) shownBefore = report_.shownStatus();
        retried = true;
        report_.status(retryMessage(notice));
    };
    return options;
}

std::optional<Prefetched> FoundationIo::takeFetchedAhead(const Text& address) {
    if (!lookAhead_) return std::nullopt;
    return lookAhead_->takeAhead(job_.cursor, address);
}

FetchResult FoundationIo::fetch(const Text& address) {
    std::optional<Prefetched> ahead = takeFetchedAhead(address);
    if (ahead && ahead->ready) {
        std::optional<Bytes> body = readBack(*ahead);
        if (body) return FetchResult{std::move(*body), Reason(), ahead->contentType};
        ahead.reset();  // it could not be kept: fetched again, as when it could not be written
    }
    if (ahead && ahead->final) {
        if (ahead->writeFailure.none()) return FetchResult{Bytes(), ahead->fetchFailure};
        ahead.reset();
    }
    Text shownBefore;
    bool retried = false;
    FetchOptions options = optionsShowingRetries(shownBefore, retried);
    if (ahead && ahead->passingFailure) options.firstTry = &*ahead->passingFailure;
    HttpResponse response = http_.fetch(address, options);
    if (retried) report_.showStatus(shownBefore);

    FetchResult result;
    if (response.succeeded() && !response.body.empty()) {
        result.body = std::move(response.body);
        result.contentType = std::move(response.contentType);
    } else {
        result.failure = reasonOf(response);
    }
    return result;
}

// As fetch(), with the body gathered as text as it comes, or read into text from its part file.
TextFetchResult FoundationIo::fetchText(const Text& address) {
    std::optional<Prefetched> ahead = takeFetchedAhead(address);
    if (ahead && ahead->ready) {
        std::optional<Text> text = readBackText(*ahead);
        if (text) return TextFetchResult{std::move(*text), Reason(), ahead->contentType};
        ahead.reset();  // it could not be kept: fetched again, as when it could not be written
    }
    if (ahead && ahead->final) {
        if (ahead->writeFailure.none()) return TextFetchResult{Text(), ahead->fetchFailure};
        ahead.reset();
    }
    Text shownBefore;
    bool retried = false;
    FetchOptions options = optionsShowingRetries(shownBefore, retried);
    if (ahead && ahead->passingFailure) options.firstTry = &*ahead->passingFailure;
    StreamedText body;
    const HttpResponse response = http_.fetchInto(
        address, options,
        [&body](const std::uint8_t* data, std::size_t length) {
            body.append(data, length);
            return true;
        },
        [&body] { body.clear(); });
    if (retried) report_.showStatus(shownBefore);

    TextFetchResult result;
    if (response.succeeded() && body.bytes() > 0) {
        result.text = body.take();
        result.contentType = response.contentType;
    } else {
        result.failure = reasonOf(response);
    }
    return result;
}

void FoundationIo::setParallel(int parallel, int perHost) {
    lookAhead_.reset();
    if (parallel <= 1) return;
    lookAhead_ = std::make_unique<LookAhead>(
        parallel, perHost,
        [this](const Download& download, const Text& spare) {
            // Ahead, a fetch is tried once and shows nothing: a passing failure is left to the
            // worker, who goes on from it and shows its waits as a one-at-a-time run would.
            FetchOptions once = http_.fetchOptions();
            once.retries = 0;
            PartFile part;
            std::optional<HttpResponse> passing;
            Prefetched prefetched;
            const DownloadResult result = fetchIntoPart(
                http_, files(), once, download.address, download.path, part, passing,
                prefetched.mark, spare, &prefetched.spare, &prefetched.contentType, !download.body);
            prefetched.bytes = prefetched.mark.size;
            if (result.succeeded()) {
                // It waits with the result, which holds the file's one owner from here.
                closePartFile(part);
                prefetched.ready = true;
                prefetched.part = std::move(part);
            } else if (passing) {
                prefetched.passingFailure = std::move(passing);
            } else {
                prefetched.final = true;
                prefetched.fetchFailure = result.fetchFailure;
                prefetched.writeFailure = result.writeFailure;
            }
            return prefetched;
        },
        [](const Prefetched& prefetched) {
            PartFile part = prefetched.part;
            discardPartFile(part);
        },
        [](const Text& address) { return hostOfAddress(address); });
}

void FoundationIo::expect(const std::vector<Download>& upcoming) {
    if (lookAhead_) lookAhead_->expect(upcoming);
}

namespace {

// What a line fetches ahead waits in a temporary file in the job's folder: a line's own folders
// may not be there yet.
std::vector<AheadFetch> aheadIn(const Text& place, const std::vector<ExpectedFetch>& upcoming) {
    std::vector<AheadFetch> ahead;
    ahead.reserve(upcoming.size());
    for (const ExpectedFetch& fetch : upcoming) {
        AheadFetch entry;
        entry.line = fetch.line;
        // A download waits beside its file, or in the job folder while its folder is not there.
        entry.download =
            Download{fetch.address, fetch.path.empty() ? place : fetch.path, fetch.path.empty()};
        entry.target = fetch.path;
        if (!fetch.path.empty()) entry.spare = place;
        if (fetch.then) {
            entry.then = [then = fetch.then, place](const Prefetched& body) {
                const FileContent content = readPartFile(body.part, kLargestBodyReadAhead);
                if (content.failure != ReadFailure::None) return std::vector<AheadFetch>();
                return aheadIn(place, then(content.bytes, body.contentType));
            };
        }
        ahead.push_back(std::move(entry));
    }
    return ahead;
}

}  // namespace

std::vector<AheadFetch> FoundationIo::aheadOf(const std::vector<ExpectedFetch>& upcoming) const {
    return aheadIn(job_.folder + "ahead", upcoming);
}

void FoundationIo::expectFetches(const std::vector<ExpectedFetch>& upcoming) {
    if (lookAhead_) lookAhead_->expectAhead(aheadOf(upcoming));
}

void FoundationIo::expectMoreFetches(const std::vector<ExpectedFetch>& upcoming) {
    if (lookAhead_) lookAhead_->expectAhead(aheadOf(upcoming), true);
}

FolderTree FoundationIo::files() const {
    const std::lock_guard<std::mutex> lock(filesMutex_);
    return files_;
}

void FoundationIo::workBelow(const Text& folder) {
    const std::lock_guard<std::mutex> lock(filesMutex_);
    files_ = FolderTree(folder);
}

void FoundationIo::metWall(const Text& address, const MetWall& wall) {
    http_.closeHost(address, wall.wall, wall.address);
}

void FoundationIo::forgetAhead() {
    if (lookAhead_) lookAhead_->forget();
}

void FoundationIo::endTransfers() {
    lookAhead_.reset();
}

DownloadResult FoundationIo::download(const Text& address, const Text& path) {
    std::optional<Prefetched> ahead;
    if (lookAhead_) {
        // Handed over for the line: it waits beside its file, or in the job folder and is moved.
        ahead = lookAhead_->takeAhead(job_.cursor, address, path);
        if (ahead && ahead->ready) {
            PartFile part = std::move(ahead->part);
            return DownloadResult{Reason(),
                                  reasonOf(ahead->spare ? finishPartFileAt(part, files(), path)
                                                        : finishPartFile(part, path)),
                                  ahead->mark};
        }
        if (ahead && ahead->final && ahead->writeFailure.none()) {
            return DownloadResult{ahead->fetchFailure, Reason()};
        }
        // A part file that could not be written in the job folder says nothing of the target.
        if (ahead && !ahead->passingFailure) ahead.reset();
    }
    if (lookAhead_ && !ahead) {
        ahead = lookAhead_->take(Download{address, path});
        if (ahead && ahead->ready) {
            PartFile part = std::move(ahead->part);
            return DownloadResult{Reason(), reasonOf(finishPartFile(part, path)), ahead->mark};
        }
        if (ahead && ahead->final) return DownloadResult{ahead->fetchFailure, ahead->writeFailure};
    }
    Text shownBefore;
    bool retried = false;
    FetchOptions options = optionsShowingRetries(shownBefore, retried);
    if (ahead && ahead->passingFailure) options.firstTry = &*ahead->passingFailure;
    PartFile part;
    std::optional<HttpResponse> passing;
    ContentMark mark;
    DownloadResult result =
        fetchIntoPart(http_, files(), options, address, path, part, passing, mark);
    if (retried) report_.showStatus(shownBefore);
    if (!result.succeeded()) return result;
    return DownloadResult{Reason(), reasonOf(finishPartFile(part, path)), mark};
}

bool FoundationIo::fileExists(const Text& path) {
    return files().fileExists(path);
}

bool FoundationIo::createFolder(const Text& path) {
    return files().ensureFolder(path);
}

Bytes FoundationIo::readFile(const Text& path) {
    return files().readFile(path).bytes;
}

FileContent FoundationIo::readInputFile(const Text& path) {
    return readUserFile(path);
}

WriteResult FoundationIo::writeFile(const Text& path, const Bytes& content) {
    return WriteResult{reasonOf(files().writeFileWithReason(path, {&content}))};
}

bool FoundationIo::holdsFiles(const Text& folder) {
    return folderHoldsFiles(folder);
}

}  // namespace lansong
