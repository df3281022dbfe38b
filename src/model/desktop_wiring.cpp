// The wiring both windows start with, done once (see desktop_wiring.h).
#include "model/desktop_wiring.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "model/settings.h"
#include "model/startup.h"
#include "model/update_notice.h"
#include "model/window_helpers.h"

namespace lansong {

DesktopWiring::DesktopWiring(Host& host, Opener& opener, Bytes helpPage,
                             std::function<void()> closeWindow)
    : host_(host),
      opener_(opener),
      http_(desktopHttpOptions()),
      // Each job reads the browser's login chosen in the menu as it starts.
      jobs_(
          model_, host, [] { return desktopHttpOptions(); }, clock_, settings::windowParallel),
      actions_(opener, clock_, std::move(helpPage), std::move(closeWindow)) {
    rememberRunningJobs(jobs_);
    actions_.setTeller([&host](const Text& message) { showMessage(host, message); });
}

void DesktopWiring::windowMade(BrowserIntake::MainThreadRunner onWindowThread) {
    jobs_.onWall([this, onWindowThread] { onWindowThread([this] { jobs_.answerWall(opener_); }); });
    intake_.emplace(model_, jobs_, std::move(onWindowThread));
}

void DesktopWiring::beforeShow(bool shooting) {
    if (!shooting) {
        runUpdateNotice(http_, host_, opener_, GBK_TEXT(settings::updateAddress),
                        GBK_TEXT(settings::downloadAddress));
    }
    fillSaveFolder(model_);
}

BrowserLineTaker DesktopWiring::offerUnfinishedJob(const AskYesNo& ask) {
    lansong::offerUnfinishedJob(model_, jobs_, ask);
    return [this](const std::vector<std::string>& lines) { return intake_->take(lines); };
}

int DesktopWiring::closeDown(int status, const std::function<void(const Text&)>& tellUnwritten) {
    // The combined package's paced writes may hold items back; the window's close ends the job.
    // A write that fails then is told as any failed write is, the window being gone.
    const Text unwritten = jobs_.flushPackage();
    if (!unwritten.empty()) {
        std::cerr << "lansong: " << utf8OfText(unwritten) << '\n';
        tellUnwritten(unwritten);
    }
    // A job may sit in a long network stall; waiting for it would keep a closed program alive
    // for a minute. Every file is written whole under a temporary name and renamed, so leaving
    // without it loses nothing already saved; the temporary files under way are removed. _Exit
    // runs no destructor and no atexit handler, so the job's thread can't meet the HTTP
    // client's, libcurl's or OpenSSL's clean-up. Otherwise the jobs' destructor joins the job's
    // thread before the HTTP client goes and before main returns to the libraries' clean-up.
    if (jobs_.running()) {
        removeOwnTemporaryFiles();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    // A job that just ended may still be telling its end, which reaches the intake.
    jobs_.waitUntilEnded();
    intake_.reset();
    return status;
}

}  // namespace lansong
