// The job left unfinished, remembered and offered again (see unfinished_job.h).
#include "model/unfinished_job.h"

#include "dispatch/job_to_continue.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "model/desktop_settings.h"

namespace lansong {
namespace {

// A setting that can't be written loses only the offer at the next start.
void setUnfinishedJob(const Text& folder) {
    static_cast<void>(updateDesktopSettings(
        [&folder](DesktopSettings& settings) { settings.unfinishedJob = folder; }));
}

void forgetUnfinishedJob(const Text& folder) {
    static_cast<void>(updateDesktopSettings([&folder](DesktopSettings& settings) {
        // Another job may have started since. Compared as the system names them: the
        // remembered folder comes back with the system's separators.
        if (nativePath(settings.unfinishedJob) == nativePath(folder)) {
            settings.unfinishedJob.clear();
        }
    }));
}

}  // namespace

const Text& continueQuestion() {
    return GBK_TEXT("上次的任务还没有完成，要继续吗？");
}

void rememberRunningJobs(WindowJobs& jobs) {
    jobs.watchRunningJob([](const Text& jobFolder, bool running) {
        if (running) {
            setUnfinishedJob(jobFolder);
        } else {
            forgetUnfinishedJob(jobFolder);
        }
    });
}

bool offerUnfinishedJob(MainWindowModel& model, WindowJobs& jobs, const AskYesNo& ask) {
    const Text folder = loadDesktopSettings().unfinishedJob;
    if (folder.empty()) return false;
    const JobToContinue found = findJobToContinue(folder, workingDirectory());
    // Asked once: the menu and a dropped folder still continue it later.
    forgetUnfinishedJob(folder);
    if (!found.found() || found.job->recorded.allDone()) return false;
    model.setText(Control::statusLabel,
                  GBK_TEXT("上次的任务没有完成，可用右键菜单“继续未完成的任务…”继续。"));
    if (!ask || !ask(continueQuestion() + "\r\n" + displayPath(folder))) return false;
    return jobs.continueJob(folder);
}

}  // namespace lansong
