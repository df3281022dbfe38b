#include "model/job_progress_watch.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/main_window_model.h"

namespace lansong {
namespace {

using Event = JobProgressWatch::Event;

// The watch listening to a model as a view does, with what each change meant.
struct Watched {
    MainWindowModel model;
    JobProgressWatch watch;
    std::vector<Event> events;
    Watched() {
        // The listener holds a pointer to this object, so a Watched must stay where it was built.
        // Event::none is dropped, which lets the tests compare only the changes that meant
        // something.
        model.subscribe([this](Control control, Property property) {
            const Event event = watch.onChange(model, control, property);
            if (event != Event::none) events.push_back(event);
        });
    }
};

TEST(JobProgressWatch, FollowsAJobFromTheStartButtonAndItsLinesDone) {
    Watched w;
    w.model.setNumber(Control::mainWindow, 30);  // no job yet: nothing to show
    w.model.setEnabled(Control::startButton, false);
    EXPECT_TRUE(w.watch.running());
    EXPECT_EQ(w.watch.percent(), 30);
    w.model.setNumber(Control::mainWindow, 70);
    EXPECT_EQ(w.watch.percent(), 70);
    w.model.setNumber(Control::mainWindow, 70);   // no move
    w.model.setNumber(Control::progressBar, 10);  // the line's own bar starts again: not the job's
    w.model.setNumber(Control::mainWindow, 250);
    EXPECT_EQ(w.watch.percent(), 100);
    w.model.setEnabled(Control::startButton, true);
    EXPECT_FALSE(w.watch.running());
    w.model.setEnabled(Control::startButton, true);  // enabled again: no second end

    EXPECT_EQ(w.events, (std::vector<Event>{Event::progress, Event::progress, Event::progress,
                                            Event::ended}));
}

TEST(JobProgressWatch, IgnoresEveryOtherControl) {
    Watched w;
    w.model.setEnabled(Control::itemUrlBox, false);
    // Only the enabled property of the button counts; a new caption starts nothing.
    w.model.setText(Control::startButton, "x");
    w.model.setEnabled(Control::startButton, false);
    w.model.setEnabled(Control::browseButton, true);
    EXPECT_EQ(w.events, (std::vector<Event>{Event::progress}));
}

}  // namespace
}  // namespace lansong
