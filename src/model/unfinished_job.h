// A job the program ended in the middle of (the window closed, the program killed, the user
// logged out) is offered at the next start. The job that runs is remembered in the desktop
// settings until it ends; its record says whether there is anything left to do.
#pragma once

#include <functional>

#include "foundation/text.h"
#include "model/main_window_model.h"
#include "model/window_job.h"

namespace lansong {

// A question with 是 and 否; true for 是.
using AskYesNo = std::function<bool(const Text& question)>;

// "上次的任务还没有完成，要继续吗？"
const Text& continueQuestion();

// From now on the jobs' folder is remembered while they run.
void rememberRunningJobs(WindowJobs& jobs);

// At a start: the job left unfinished, if its record still has lines to run. The status line
// tells that it can be continued and the user is asked once; 是 continues it. A folder whose
// job is done, gone or unreadable is forgotten without a word. True when a job started.
bool offerUnfinishedJob(MainWindowModel& model, WindowJobs& jobs, const AskYesNo& ask);

}  // namespace lansong
