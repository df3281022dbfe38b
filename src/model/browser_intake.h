// Lines the user's browser hands the window through its host: the item addresses of a page,
// and the pages the host saved for the window (browser_pages.h). Each arrival is added to the
// input box and runs as a job of its own in the save folder, with the boxes' options, one at a
// time in the order they came: at once when no job runs, else once the jobs before it have
// ended. A saved page is removed once its line finished with nothing failed; otherwise it stays
// for the job to be continued. Nothing that arrives is run: a line is an address or a page.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "model/instance_message.h"
#include "model/main_window_model.h"
#include "model/window_job.h"

namespace lansong {

// Whether a line may come from the browser: an http or https address, or a page the host saved
// that is there.
bool isBrowserLine(const std::string& line);

class BrowserIntake {
public:
    // Runs a call on the main thread (the view's hop to it).
    using MainThreadRunner = std::function<void(std::function<void()>)>;

    // Listens to the jobs' ends and to the lines they finish; `jobs` outlives it, and is told
    // nothing else of the kind by anyone else.
    BrowserIntake(MainWindowModel& model, WindowJobs& jobs, MainThreadRunner onMainThread);

    // An arrival, on the main thread: what became of it.
    IntakeAnswer take(const std::vector<std::string>& lines);
    // Arrivals waiting for the jobs before them.
    std::size_t waiting() const { return waiting_.size(); }

private:
    // On the main thread, when no job runs: the next arrival starts. True when it started.
    bool startNext();

    MainWindowModel& model_;
    WindowJobs& jobs_;
    MainThreadRunner onMainThread_;
    std::deque<TextList> waiting_;
};

}  // namespace lansong
