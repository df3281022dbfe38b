// What a desktop shows of a job outside the window (the progress on a taskbar button, a flash
// or a notification when it ends), followed from the window's controls alone: a job runs from
// the moment the start button is disabled until it is enabled again, and its progress is the
// share of its lines done (the window's own number), not the line's bar, which starts again at
// each line. A view hands it each change of the model.
#pragma once

#include "model/control.h"

namespace lansong {

class MainWindowModel;

class JobProgressWatch {
public:
    enum class Event {
        none,
        progress,  // a job started or its progress moved: show percent()
        ended,     // the job is over: take the progress away
    };

    Event onChange(const MainWindowModel& model, Control control, Property property);
    bool running() const { return running_; }
    // 0 to 100.
    int percent() const { return percent_; }

private:
    bool running_ = false;
    int percent_ = 0;
};

}  // namespace lansong
