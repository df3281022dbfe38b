// The job's report (see job_report.h): the tagged status line, and each event passed to every
// listener.
#include "jobs/job_report.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"

namespace lansong {

void JobReport::beginLine(int line, int lineCount) {
    line_ = line;
    tag_ = textOfInt(line) + "/" + textOfInt(lineCount);
    notifyListeners([&](JobListener& listener) { listener.lineStarted(line, lineCount); });
}

Text JobReport::statusText(const Text& message) const {
    return GBK_TEXT("（") + tag_ + message;
}

void JobReport::showStatus(const Text& text) {
    {
        const std::lock_guard<std::mutex> lock(statusMutex_);
        shown_ = text;
    }
    notifyListeners([&](JobListener& listener) { listener.status(text); });
}

Text JobReport::shownStatus() const {
    const std::lock_guard<std::mutex> lock(statusMutex_);
    return shown_;
}

void JobReport::logged(const Text& address) {
    notifyListeners([&](JobListener& listener) { listener.logged(address); });
}

void JobReport::styleSheetRead(const Text& address) {
    notifyListeners([&](JobListener& listener) { listener.styleSheetRead(address); });
}

void JobReport::counter(std::optional<int> newDownloads) {
    notifyListeners([&](JobListener& listener) { listener.counter(newDownloads); });
}

void JobReport::progress(int position) {
    progress_ = position;
    notifyListeners([&](JobListener& listener) { listener.progress(position); });
}

void JobReport::busy(bool busy) {
    notifyListeners([&](JobListener& listener) { listener.busy(busy); });
}

void JobReport::failed(FailureScope scope, const Text& subject, const Reason& reason) {
    const JobFailure failure{line_, scope, subject, reason};
    notifyListeners([&](JobListener& listener) { listener.failed(failure); });
}

void JobReport::lineEnded(const LineEnd& end) {
    notifyListeners([&](JobListener& listener) { listener.lineEnded(end); });
}

void JobReport::ended(const JobSummary& summary, const Text& message) {
    notifyListeners([&](JobListener& listener) { listener.ended(summary, message); });
}

}  // namespace lansong
