// The main window as data: every named control with the properties the logic uses. It is the
// single source of truth; the Qt view, the command line and the tests all read and write it.
// Safe from any thread, one property at a time.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/text.h"
#include "jobs/job_events.h"
#include "model/control.h"
#include "model/job_failures.h"
#include "model/log_text.h"

namespace lansong {

class MainWindowModel {
public:
    // Told of every change, on the thread that made it, after the lock is released.
    using Listener = std::function<void(Control, Property)>;

    // The initial states of the window.
    MainWindowModel();
    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    Text text(Control control) const;
    void setText(Control control, const Text& text);
    // Adds `text` at the end, as a multi-line box does when text is inserted after its caret.
    // A log box keeps its last kLogLineCap lines.
    void appendText(Control control, const Text& text);
    // A log box's changes since the view last took them (see LogText); one view takes them.
    LogUpdate takeLogUpdate(Control logBox);

    bool checked(Control control) const;
    void setChecked(Control control, bool checked);

    bool enabled(Control control) const;
    void setEnabled(Control control, bool enabled);

    // progressBar's position.
    int number(Control control) const;
    void setNumber(Control control, int value);

    int subscribe(Listener listener);
    void unsubscribe(int id);

    // A failure that deserves a line of its own: an address, a file or a line of the job that
    // could not be had, and why. The marked line (failureLine) is added to downloadLogBox, then
    // the failure listeners are told, on the thread that reported it.
    using FailureListener = std::function<void(const Text& line)>;
    void reportFailure(const Text& subject, const Text& reason);
    // The same for a job's failure, which is also kept in failures() until the next job starts.
    void reportFailure(const FailedItem& item);
    int subscribeFailures(FailureListener listener);
    void unsubscribeFailures(int id);

    // The failures of the job that runs or ran last, apart from the log.
    JobFailures failures() const;
    // A job in `jobFolder` begins: it has no failures yet.
    void startFailures(const Text& jobFolder);
    // Whether the last job's failures can be run again now: there are some, their job folder is
    // known, and no job runs (the start button is enabled).
    bool failuresCanRunAgain() const;

    // The last job's end as it was told, with a number that grows with each end, so that a view
    // tells each end once; nullopt before the first job ended.
    struct JobEnd {
        JobSummary summary;
        int serial = 0;
    };
    std::optional<JobEnd> jobEnd() const;
    // Before the controls show the end, so that whoever follows them finds it.
    void setJobEnd(const JobSummary& summary);

private:
    struct State {
        Text text;
        bool checked = false;
        bool enabled = true;
        int number = 0;
    };

    // The log box's text, or nullptr for any other control.
    LogText* logOf(Control control);
    const LogText* logOf(Control control) const;

    State& at(Control control) { return states_[static_cast<std::size_t>(control)]; }
    const State& at(Control control) const { return states_[static_cast<std::size_t>(control)]; }
    void notify(Control control, Property property);

    mutable std::mutex mutex_;
    std::array<State, kControlCount> states_;
    LogText cssLog_;
    LogText downloadLog_;
    JobFailures failures_;
    std::optional<JobEnd> jobEnd_;

    std::mutex listenersMutex_;
    std::shared_ptr<const std::map<int, Listener>> listeners_;
    std::shared_ptr<const std::map<int, FailureListener>> failureListeners_;
    int nextListenerId_ = 1;
};

// "【失败】" + subject + "：" + reason, on one line: line breaks inside become spaces.
Text failureLine(const Text& subject, const Text& reason);

}  // namespace lansong
