// Failures told once and counted (see failures.h), and the texts of shown subjects and retries.
#include "jobs/failures.h"

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"

namespace lansong {

Text shownSubject(const Text& subject) {
    std::size_t at = 0;
    for (int n = 0; n < kShownCharacters && at < subject.size(); ++n) {
        at += characterLength(subject, at);
    }
    return at >= subject.size() ? subject : subject.substr(0, at) + GBK_TEXT("…");
}

Text retryMessage(const RetryNotice& notice) {
    // Whole seconds, rounded up: a wait is never shown shorter than it is.
    const auto milliseconds = notice.delay.count();
    const int seconds = static_cast<int>((milliseconds + 999) / 1000);
    return GBK_TEXT("）") + chineseWords(reasonOf(notice.failed)) + GBK_TEXT("，") +
           textOfInt(seconds) + GBK_TEXT("秒后第") + textOfInt(notice.nextTry - 1) +
           GBK_TEXT("次重试：") + notice.address;
}

namespace {

void noteWall(LineContext& line, const Reason& reason) {
    const Wall wall = wallOf(reason);
    if (wall == Wall::none) return;
    if (line.tally.walls++ == 0)
        line.tally.firstWall = MetWall{wall, reason.detail, line.job.cursor};
}

}  // namespace

void failDownload(LineContext& line, const Text& subject, const Reason& reason) {
    ++line.tally.failedDownloads;
    noteWall(line, reason);
    line.report.failed(FailureScope::download, subject, reason);
}

void failWrite(LineContext& line, const Text& path, const Reason& reason) {
    failDownload(line, displayPath(path), reason);
}

void failLine(LineContext& line, const Text& statusMessage, const Text& subject,
              const Reason& reason) {
    ++line.tally.failedLines;
    noteWall(line, reason);
    line.report.status(statusMessage);
    line.report.failed(FailureScope::line, subject, reason);
}

FetchResult fetchReporting(LineContext& line, const Text& address) {
    if (address.empty()) return FetchResult{};
    FetchResult fetched = line.io.fetch(address);
    if (!fetched.succeeded()) {
        failDownload(line, address, fetched.failure);
        return FetchResult{Bytes(), fetched.failure, {}};
    }
    return fetched;
}

Bytes fetchOrReport(LineContext& line, const Text& address) {
    return std::move(fetchReporting(line, address).body);
}

}  // namespace lansong
