// The job's voice: what its lines say goes through here to every listener. The status line is
// tagged with the line in hand ("（3/12"), and the line's progress is kept for the steps that
// move it on from where it stands.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/text.h"
#include "jobs/job_events.h"

namespace lansong {

class JobReport {
public:
    // Listeners are added before the job runs and outlive it.
    void listen(JobListener& listener) { listeners_.push_back(&listener); }

    // The line now in hand, for the status tag and for the failures it reports.
    void beginLine(int line, int lineCount);
    // The tag before the first line ("3/12" of the window's last job, or empty).
    void setTag(const Text& tag) { tag_ = tag; }
    const Text& tag() const { return tag_; }
    int line() const { return line_; }
    // The lines are done: what is reported from now on belongs to none of them.
    void pastLastLine() { line_ = 0; }

    // "（" + "3/12" + message; messages begin with "）".
    Text statusText(const Text& message) const;
    // The status line with the tag of the line in hand.
    void status(const Text& message) { showStatus(statusText(message)); }
    // The status line as given, whole.
    void showStatus(const Text& text);
    Text shownStatus() const;

    void logged(const Text& address);
    void styleSheetRead(const Text& address);
    void counter(std::optional<int> newDownloads);
    void progress(int position);
    int progressNow() const { return progress_; }
    void busy(bool busy);
    void failed(FailureScope scope, const Text& subject, const Reason& reason);
    void lineEnded(const LineEnd& end);
    void ended(const JobSummary& summary, const Text& message);

private:
    template <typename Call>
    void notifyListeners(Call call) {
        for (JobListener* listener : listeners_) call(*listener);
    }

    std::vector<JobListener*> listeners_;
    int line_ = 0;
    Text tag_;
    mutable std::mutex statusMutex_;
    Text shown_;
    std::atomic<int> progress_{0};
};

}  // namespace lansong
