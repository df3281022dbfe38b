// What both windows start with, wired once: the model, the clock, the window's jobs (each
// fetching through a client of its own, made from the desktop's options and the login chosen
// in the menu) and the folder of the one that runs remembered, the menu's actions, the browser's
// lines taken as jobs, the update notice and the save folder. A view makes its toolkit's window
// over it, shows it, runs its event loop and ends through closeDown().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "model/browser_intake.h"
#include "model/host.h"
#include "model/instance_message.h"
#include "model/main_window_model.h"
#include "model/menu_actions.h"
#include "model/opener.h"
#include "model/unfinished_job.h"
#include "model/window_job.h"

namespace lansong {

// What the view's one-instance channel hands the browser's lines to.
using BrowserLineTaker = std::function<IntakeAnswer(const std::vector<std::string>& lines)>;

class DesktopWiring {
public:
    // `host` and `opener` are the view's and outlive it; `closeWindow` closes the main window
    // (the menu's last entry). The menu tells the user through `host`.
    DesktopWiring(Host& host, Opener& opener, Bytes helpPage, std::function<void()> closeWindow);
    DesktopWiring(const DesktopWiring&) = delete;
    DesktopWiring& operator=(const DesktopWiring&) = delete;

    MainWindowModel& model() { return model_; }
    MenuActions& actions() { return actions_; }
    WindowJobs& jobs() { return jobs_; }

    // The window is made; `onWindowThread` runs a call on its thread. A job stopped at a wall
    // asks there what to do, and the browser's lines start their jobs there.
    void windowMade(BrowserIntake::MainThreadRunner onWindowThread);
    // Before the window shows: the update notice (not for a screenshot, which shows a first
    // start) and the save folder.
    void beforeShow(bool shooting);
    // Once the window shows, so that the question has the window behind it: the job left
    // unfinished is offered. What takes the browser's lines from then on: until the save
    // folder is there and that job had its turn, the browser's host is told to try again.
    BrowserLineTaker offerUnfinishedJob(const AskYesNo& ask);
    // After the event loop ended with `status`: the combined package's paced writes are
    // written (a failure told on standard error and through `tellUnwritten`, the window being
    // gone). A job still running ends with the program, without waiting: this does not return
    // then. Otherwise the job that just ended has told its end; `status` is returned.
    int closeDown(int status, const std::function<void(const Text&)>& tellUnwritten);

private:
    Host& host_;
    Opener& opener_;
    MainWindowModel model_;
    HttpClient http_;  // the update notice's
    const SystemClock clock_;
    WindowJobs jobs_;
    MenuActions actions_;
    std::optional<BrowserIntake> intake_;
};

}  // namespace lansong
