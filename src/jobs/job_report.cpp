/*
 * Passes what a job says to its listeners, one after another in the order they were added, on the
 * calling thread, so a slow listener holds up the job. Only the line, its tag, the status text and
 * the progress are kept for later reading.
 */
#include "jobs/job_report.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"

namespace lansong {

void JobReport::beginLine(int line, int lineCount) {
    // Line and tag are set first, so a listener that asks for them in lineStarted gets the new
    // ones.
    line_ = line;
    tag_ = textOfInt(line) + "/" + textOfInt(lineCount);
    tell([&](JobListener& listener) { listener.lineStarted(line, lineCount); });
}

Text JobReport::statusText(const Text& message) const {
    return GBK_TEXT("（") + tag_ + message;
}

void JobReport::showStatus(const Text& text) {
    {
        // The lock ends before the listeners are told; one that calls shownStatus would otherwise
        // deadlock.
        const std::lock_guard<std::mutex> lock(statusMutex_);
        shown_ = text;
    }
    tell([&](JobListener& listener) { listener.status(text); });
}

Text JobReport::shownStatus() const {
    const std::lock_guard<std::mutex> lock(statusMutex_);
    return shown_;
}

void JobReport::logged(const Text& address) {
    tell([&](JobListener& listener) { listener.logged(address); });
}

void JobReport::styleSheetRead(const Text& address) {
    tell([&](JobListener& listener) { listener.styleSheetRead(address); });
}

void JobReport::counter(std::optional<int> newDownloads) {
    tell([&](JobListener& listener) { listener.counter(newDownloads); });
}

void JobReport::progress(int position) {
    progress_ = position;
    tell([&](JobListener& listener) { listener.progress(position); });
}

void JobReport::busy(bool busy) {
    tell([&](JobListener& listener) { listener.busy(busy); });
}

void JobReport::failed(FailureScope scope, const Text& subject, const Reason& reason) {
    // The line number comes from line_, which is 0 once pastLastLine has run.
    const JobFailure failure{line_, scope, subject, reason};
    tell([&](JobListener& listener) { listener.failed(failure); });
}

void JobReport::lineEnded(const LineEnd& end) {
    tell([&](JobListener& listener) { listener.lineEnded(end); });
}

void JobReport::ended(const JobSummary& summary, const Text& message) {
    tell([&](JobListener& listener) { listener.ended(summary, message); });
}

}  // namespace lansong
