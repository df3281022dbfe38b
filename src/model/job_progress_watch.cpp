// A job's progress and end, followed from the window's controls (see job_progress_watch.h).
#include "model/job_progress_watch.h"

#include <algorithm>

#include "model/main_window_model.h"

namespace lansong {

JobProgressWatch::Event JobProgressWatch::onChange(const MainWindowModel& model, Control control,
                                                   Property property) {
    if (control == Control::startButton && property == Property::enabled) {
        const bool enabled = model.enabled(Control::startButton);
        if (!enabled && !running_) {
            running_ = true;
            percent_ = std::clamp(model.number(Control::mainWindow), 0, 100);
            return Event::progress;
        }
        if (enabled && running_) {
            running_ = false;
            percent_ = 0;
            return Event::ended;
        }
        return Event::none;
    }
    if (control == Control::mainWindow && property == Property::number && running_) {
        const int percent = std::clamp(model.number(Control::mainWindow), 0, 100);
        if (percent == percent_) return Event::none;
        percent_ = percent;
        return Event::progress;
    }
    return Event::none;
}

}  // namespace lansong
