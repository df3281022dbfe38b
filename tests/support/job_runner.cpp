/*
 * Drives a session's job by turning changes of dispatchTimer into ticks. A model listener sets a
 * flag under a mutex, the calling thread sleeps on a condition variable until the flag is set,
 * clears it and calls dispatchTick, and this repeats while the session says a job is active. One
 * deadline covers the whole run, not each tick. PropertyHistory uses the same listener pattern to
 * store values instead of waking a thread.
 */
#include "support/job_runner.h"

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "dispatch/job_loop.h"

namespace lansong::testing {
namespace {

// Whether dispatchTimer is armed, as a host timer would see it. Shared with the listener, which
// a worker may still be running when the watch has gone (after a time-out).
struct TimerState {
    std::mutex mutex;
    std::condition_variable armedChanged;
    bool armed = false;
};

// Subscribed for as long as it lives. The callback holds its own shared_ptr to the state, so the
// mutex and the flag outlive the watch if a callback is still running then; the model is held by
// reference and must live longer.
class TimerWatch {
public:
    explicit TimerWatch(MainWindowModel& model)
        : model_(model), state_(std::make_shared<TimerState>()) {
        listener_ = model_.subscribe([state = state_, &model](Control control, Property property) {
            if (control == Control::dispatchTimer && property == Property::number) {
                update(*state, model);
            }
        });
        // Picks up a timer that was armed before the subscription, which would announce nothing
        // more; runTicks depends on this for a job already started.
        update(*state_, model_);
    }
    ~TimerWatch() { model_.unsubscribe(listener_); }
    TimerWatch(const TimerWatch&) = delete;
    TimerWatch& operator=(const TimerWatch&) = delete;

    // Waits for the timer to be armed and takes the tick; false when the deadline passed.
    bool takeTick(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        // The predicate is checked before sleeping, so an arming that came between two calls is
        // not lost. Several armings before one call count as a single tick.
        if (!state_->armedChanged.wait_until(lock, deadline, [this] { return state_->armed; })) {
            return false;
        }
        // Cleared before the caller runs dispatchTick, so that a re-arming during the tick sets
        // the flag again and is kept for the next wait.
        state_->armed = false;
        return true;
    }

private:
    static void update(TimerState& state, const MainWindowModel& model) {
        const std::lock_guard<std::mutex> lock(state.mutex);
        // The number is read inside the lock: of two threads updating at once, the later one also
        // reads later, so an old value can't overwrite a newer one. A number of 0 means disarmed.
        state.armed = model.number(Control::dispatchTimer) != 0;
        if (state.armed) state.armedChanged.notify_all();
    }

    MainWindowModel& model_;
    std::shared_ptr<TimerState> state_;
    int listener_ = 0;
};

std::string stallOf(const Session& session, std::chrono::milliseconds limit) {
    std::ostringstream out;
    out << "the job did not end within " << limit.count() << " ms: line " << session.job.cursor
        << " of " << session.job.lineCount << ", dispatchTimer period "
        << session.model.number(Control::dispatchTimer) << ", workers running "
        << session.threads.running();
    return out.str();
}

JobRun loop(Session& session, TimerWatch& timer, std::chrono::milliseconds limit) {
    JobRun run;
    // Taken before the first tick, because jobActive is false again once the loop has ended
    // normally.
    run.started = session.jobActive;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (session.jobActive) {
        if (!timer.takeTick(deadline)) {
            run.stall = stallOf(session, limit);
            return run;
        }
        dispatchTick(session);
        ++run.ticks;
    }
    // The job can stop being active while a worker is still returning, so the run counts as
    // finished only after this wait. The wait itself has no deadline.
    session.threads.waitUntilIdle();
    // With no active job at the start the loop is skipped, and both flags stay false with 0 ticks.
    run.finished = run.started;
    return run;
}

}  // namespace

JobRun runJob(Session& session, std::chrono::milliseconds limit) {
    // Made before startJob, so the first arming of the timer is already watched.
    TimerWatch timer(session.model);
    startJob(session);
    return loop(session, timer, limit);
}

JobRun runTicks(Session& session, std::chrono::milliseconds limit) {
    TimerWatch timer(session.model);
    return loop(session, timer, limit);
}

// Held by shared_ptr from both the history and its callback, so a callback still running during
// destruction writes to live memory.
struct PropertyHistory::Record {
    mutable std::mutex mutex;
    std::vector<Text> texts;
    std::vector<int> numbers;
    std::vector<bool> switches;
};

PropertyHistory::PropertyHistory(MainWindowModel& model, Control control, Property property)
    : model_(model), record_(std::make_shared<Record>()) {
    listener_ = model_.subscribe(
        [record = record_, &model, control, property](Control changed, Property which) {
            // The listener hears of every announced change in the model; all but the chosen
            // control and property are dropped before the lock is taken.
            if (changed != control || which != property) return;
            const std::lock_guard<std::mutex> lock(record->mutex);
            switch (property) {
                case Property::text:
                    record->texts.push_back(model.text(control));
                    break;
                case Property::number:
                    record->numbers.push_back(model.number(control));
                    break;
                case Property::checked:
                    record->switches.push_back(model.checked(control));
                    break;
                case Property::enabled:
                    record->switches.push_back(model.enabled(control));
                    break;
            }
        });
}

PropertyHistory::~PropertyHistory() {
    model_.unsubscribe(listener_);
}

std::vector<Text> PropertyHistory::texts() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->texts;
}

std::vector<int> PropertyHistory::numbers() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->numbers;
}

std::vector<bool> PropertyHistory::switches() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    return record_->switches;
}

int PropertyHistory::changes() const {
    const std::lock_guard<std::mutex> lock(record_->mutex);
    // The property is fixed at construction, so just one of the three lists can grow and the sum
    // is that list's length.
    return static_cast<int>(record_->texts.size() + record_->numbers.size() +
                            record_->switches.size());
}

}  // namespace lansong::testing
