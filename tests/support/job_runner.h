// Plays the host's event loop for a job on the calling thread, which stands in for the main
// thread: startJob, then dispatchTick each time dispatchTimer is armed, until the job has ended,
// then a wait for the last worker to return. The wait for each tick is bounded, so a loop that
// stops re-arming the timer fails the test instead of hanging it.
//
//     RecordingHost host;
//     MainWindowModel model;
//     Session session(model, host);
//     model.setText(Control::saveFolderBox, folder.text());
//     model.setText(Control::itemUrlBox, lines);
//     const JobRun run = runJob(session);
//     ASSERT_TRUE(run.finished) << run.stall;
//
// Also here: PropertyHistory, which records the values one property of one control takes.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/session.h"
#include "foundation/text.h"
#include "model/control.h"
#include "model/main_window_model.h"

namespace lansong::testing {

// Generous: a loopback job takes milliseconds; this only turns a hang into a failure.
inline constexpr std::chrono::milliseconds kJobTimeLimit{30000};

struct JobRun {
    bool started = false;   // startJob accepted the job
    bool finished = false;  // the job reached its end within the limit, and its workers returned
    int ticks = 0;          // dispatchTick calls made by the runner
    std::string stall;      // where it stood when the limit ran out, for the failure message
};

// Clicks the start button and runs the job to its end.
JobRun runJob(Session& session, std::chrono::milliseconds limit = kJobTimeLimit);

// Runs the ticks of a job that the test has started itself (and perhaps ticked by hand).
JobRun runTicks(Session& session, std::chrono::milliseconds limit = kJobTimeLimit);

// Records, in order, the value that one property of one control takes at each change. The value
// is read when the change is announced, so two threads writing the same property at the same
// moment may both record the later value; jobs write each property from one thread at a time,
// except progressBar, which a finished worker may still reset while the next one starts.
class PropertyHistory {
public:
    PropertyHistory(MainWindowModel& model, Control control, Property property);
    ~PropertyHistory();
    PropertyHistory(const PropertyHistory&) = delete;
    PropertyHistory& operator=(const PropertyHistory&) = delete;

    std::vector<Text> texts() const;     // Property::text
    std::vector<int> numbers() const;    // Property::number
    std::vector<bool> switches() const;  // Property::checked or Property::enabled
    int changes() const;

private:
    struct Record;
    MainWindowModel& model_;
    std::shared_ptr<Record> record_;
    int listener_;
};

}  // namespace lansong::testing
