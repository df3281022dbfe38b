// The window model's controls and properties behind one lock, and its listeners (see
// main_window_model.h).
#include "model/main_window_model.h"

#include "foundation/edge_encoding.h"
#include "jobs/failures.h"
#include "model/initial_texts.h"

namespace lansong {

namespace {

// A listener map is replaced whole, so that a notification runs over a snapshot without a lock.
template <typename L>
int addListener(std::shared_ptr<const std::map<int, L>>& listeners, int id, L listener) {
    // The map in use is left untouched: the copy gets the new entry and the pointer is swapped. A
    // notification already running keeps the old map alive through its own pointer. The caller
    // holds listenersMutex_ for the swap.
    auto copy = std::make_shared<std::map<int, L>>(*listeners);
    copy->emplace(id, std::move(listener));
    listeners = std::move(copy);
    return id;
}

template <typename L>
void removeListener(std::shared_ptr<const std::map<int, L>>& listeners, int id) {
    // An unknown id changes nothing. A notification that took its snapshot earlier may still call
    // the removed listener, so what that listener uses must outlive such a call.
    auto copy = std::make_shared<std::map<int, L>>(*listeners);
    copy->erase(id);
    listeners = std::move(copy);
}

}  // namespace

MainWindowModel::MainWindowModel()
    : listeners_(std::make_shared<std::map<int, Listener>>()),
      failureListeners_(std::make_shared<std::map<int, FailureListener>>()) {
    // Of the two package choices only the combined one starts selected; the separate one keeps its
    // default.
    for (Control c :
         {Control::mainImagesOption, Control::detailImagesOption, Control::otherImagesOption,
          Control::sortedSaveOption, Control::packageExportOption, Control::combinedPackageChoice,
          Control::stripLinksOption}) {
        at(c).checked = true;
    }
    at(Control::saveFolderBox).enabled = false;
    for (const auto& [control, text] : initialTexts()) {
        if (LogText* log = logOf(control)) {
            log->replace(text);
        } else {
            at(control).text = text;
        }
    }
}

// Gives null for a control without a log, which sends callers to its plain text. The log found is
// guarded by mutex_, so callers that share the model hold it while they use the pointer.
LogText* MainWindowModel::logOf(Control control) {
    if (control == Control::cssUrlBox) return &cssLog_;
    if (control == Control::downloadLogBox) return &downloadLog_;
    return nullptr;
}

const LogText* MainWindowModel::logOf(Control control) const {
    // The other overload only picks a member's address, so casting const away here modifies
    // nothing.
    return const_cast<MainWindowModel*>(this)->logOf(control);
}

Text MainWindowModel::text(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const LogText* log = logOf(control)) return log->text();
    return at(control).text;
}

// The inner block ends the lock before notify. The mutex is not recursive, and a listener that
// reads the model from its callback would otherwise lock it a second time.
void MainWindowModel::setText(Control control, const Text& text) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (LogText* log = logOf(control)) {
            log->replace(text);
        } else {
            at(control).text = text;
        }
    }
    notify(control, Property::text);
}

void MainWindowModel::appendText(Control control, const Text& text) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (LogText* log = logOf(control)) {
            log->append(text);
        } else {
            at(control).text += text;
        }
    }
    notify(control, Property::text);
}

// Taking an update empties it, so two views sharing a log box would each miss what the other took.
// A control without a log gives its whole text at each call.
LogUpdate MainWindowModel::takeLogUpdate(Control logBox) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (LogText* log = logOf(logBox)) return log->takeUpdate();
    return LogUpdate{true, at(logBox).text};
}

bool MainWindowModel::checked(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).checked;
}

void MainWindowModel::setChecked(Control control, bool checked) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).checked = checked;
    }
    notify(control, Property::checked);
}

bool MainWindowModel::enabled(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).enabled;
}

void MainWindowModel::setEnabled(Control control, bool enabled) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).enabled = enabled;
    }
    notify(control, Property::enabled);
}

int MainWindowModel::number(Control control) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return at(control).number;
}

void MainWindowModel::setNumber(Control control, int value) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        at(control).number = value;
    }
    notify(control, Property::number);
}

int MainWindowModel::subscribe(Listener listener) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    // Both kinds of listener draw ids from this one counter under the same mutex, so an id is not
    // shared between them. It must still go back to the matching unsubscribe function.
    return addListener(listeners_, nextListenerId_++, std::move(listener));
}

void MainWindowModel::unsubscribe(int id) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    removeListener(listeners_, id);
}

void MainWindowModel::reportFailure(const Text& subject, const Text& reason) {
    reportFailure(FailedItem{0, Text(), subject, reason, Reason{}});
}

// The item is stored before the log line is added, so a listener woken by either notification
// already finds it in failures(). Each step takes its own lock, so lines from several threads may
// reach the log in another order than their items.
void MainWindowModel::reportFailure(const FailedItem& item) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        failures_.items.push_back(item);
    }
    const Text line = failureLine(item.subject, item.reason);
    appendText(Control::downloadLogBox, line + "\r\n");
    std::shared_ptr<const std::map<int, FailureListener>> snapshot;
    {
        const std::lock_guard<std::mutex> lock(listenersMutex_);
        snapshot = failureListeners_;
    }
    for (const auto& [id, listener] : *snapshot) listener(line);
}

int MainWindowModel::subscribeFailures(FailureListener listener) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    return addListener(failureListeners_, nextListenerId_++, std::move(listener));
}

void MainWindowModel::unsubscribeFailures(int id) {
    const std::lock_guard<std::mutex> lock(listenersMutex_);
    removeListener(failureListeners_, id);
}

JobFailures MainWindowModel::failures() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return failures_;
}

// Needs at least one failure, a known job folder and an enabled start button. The failures are
// copied under one lock and the button is read under a later one, so the answer can be out of date
// once returned.
bool MainWindowModel::failuresCanRunAgain() const {
    const JobFailures last = failures();
    return !last.items.empty() && !last.jobFolder.empty() && enabled(Control::startButton);
}

// Folder and list are replaced under one lock, so a reader can't see the new folder with the old
// items. No listener is told.
void MainWindowModel::startFailures(const Text& jobFolder) {
    const std::lock_guard<std::mutex> lock(mutex_);
    failures_ = JobFailures{jobFolder, {}};
}

void MainWindowModel::notify(Control control, Property property) {
    std::shared_ptr<const std::map<int, Listener>> snapshot;
    {
        const std::lock_guard<std::mutex> lock(listenersMutex_);
        snapshot = listeners_;
    }
    // Listeners run in the order of their ids, which is the order they subscribed. They hold no
    // lock here, so one may subscribe or unsubscribe during the call; that takes effect from the
    // next notification.
    for (const auto& [id, listener] : *snapshot) listener(control, property);
}

Text failureLine(const Text& subject, const Text& reason) {
    Text line = GBK_TEXT("【失败】") + shownSubject(subject) + GBK_TEXT("：") + reason;
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

std::optional<MainWindowModel::JobEnd> MainWindowModel::jobEnd() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return jobEnd_;
}

void MainWindowModel::setJobEnd(const JobSummary& summary) {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobEnd_ = JobEnd{summary, jobEnd_ ? jobEnd_->serial + 1 : 1};
}

}  // namespace lansong
