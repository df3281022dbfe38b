// The window's side of a job: the start button's click starts a job from what the controls
// hold, the job's events are shown in the controls, and option boxes changed while it runs apply
// from its next line. The job runs on a thread of its own.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/clock.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/download_job.h"
#include "jobs/job_options.h"
#include "jobs/line_io.h"
#include "model/host.h"
#include "model/main_window_model.h"
#include "model/opener.h"

namespace lansong {

class HttpClient;
class Job;
struct JobSetup;

// The options the check boxes and the package radio buttons show.
JobOptions optionsOfBoxes(const MainWindowModel& model);
// "新下载：N个文件".
Text newDownloadsText(int count);
// The message of a list longer than one job takes.
Text tooManyLinesText();

class WindowJobs {
public:
    // The front end owns the model, the host, the HTTP client and the clock; they outlive it.
    // Every job fetches through `http`.
    WindowJobs(MainWindowModel& model, Host& host, HttpClient& http, const Clock& clock,
               int parallel);
    // Each job fetches through a client of its own, made as it starts from `clientOptions` and
    // the login of the browser chosen in the menu (cookies.txt wins when both are there).
    WindowJobs(MainWindowModel& model, Host& host, std::function<HttpClientOptions()> clientOptions,
               const Clock& clock, int parallel);
    ~WindowJobs();  // waits for a running job to end
    WindowJobs(const WindowJobs&) = delete;
    WindowJobs& operator=(const WindowJobs&) = delete;

    // The start button's click, on the main thread. True when a job started.
    bool start();
    // Runs the job of the job folder `jobFolder` again where it stopped (a folder dropped or
    // chosen), on the main thread: its lines and options are its record's, and the option
    // boxes show those while it runs. True when it started.
    bool continueJob(const Text& jobFolder);
    // Starts a job of `lines` in the save folder with the boxes' options, as the start button
    // would start one of the box's lines (lines handed over by the browser), on the main thread.
    // True when it started.
    bool startLines(const TextList& lines);
    bool running() const;
    // No job runs and none waits for an answer at its wall.
    bool mayStart() const;
    // Waits until the job that runs has ended (tests; the end of a program that may wait).
    void waitUntilEnded();
    // Writes what the running job's combined package holds back (the window closes). The
    // failure line of a write that failed, to be shown then; empty when it was written.
    [[nodiscard]] Text flushPackage();
    // The last job's folder, kept after it ends; empty before the first.
    Text lastJobFolder() const;
    // Told a job's folder as it starts to run (true, the main thread) and as it ends (false,
    // the job's thread). Set before the first job.
    void watchRunningJob(std::function<void(const Text& jobFolder, bool running)> watch) {
        watchRunning_ = std::move(watch);
    }
    // Told on the job's thread when a job stopped at a wall; the view calls answerWall() on
    // the main thread for it. Set before the first job.
    void onWall(std::function<void()> post) { wallMet_ = std::move(post); }
    // Told on the job's thread of each line that finished with nothing failed, by its text.
    // Set before the first job.
    void onLineDone(std::function<void(const Text& line)> done) { lineDone_ = std::move(done); }
    // Told when no job runs any more and none waits for an answer at a wall: on the job's
    // thread at the end of a job, on the main thread when the box of a wall was answered
    // without a job started. Set before the first job.
    void onIdle(std::function<void()> idle) { idle_ = std::move(idle); }
    // On the main thread: the box of the last job's wall, shown again after 在浏览器中打开 (which
    // opens the wall's address); 继续 continues the job in its folder (the browser's login read
    // again with the job's new client); 停止 leaves it to be continued later. What was pressed.
    WallAnswer answerWall(Opener& opener);

private:
    class Display;

    void showEnded();
    // Makes the job folder and runs the job on its thread; true when it runs.
    bool launch(JobSetup setup);

    // The client of the job about to start; null, with why, when the job can't start with it.
    HttpClient* clientForJob(Text& refusal);

    MainWindowModel& model_;
    Host& host_;
    HttpClient* sharedHttp_ = nullptr;
    std::function<HttpClientOptions()> clientOptions_;
    std::unique_ptr<HttpClient> jobHttp_;
    const Clock& clock_;
    int parallel_;
    std::unique_ptr<Display> display_;
    int optionListener_ = 0;
    std::function<void(const Text&, bool)> watchRunning_;
    std::function<void()> wallMet_;
    std::function<void(const Text&)> lineDone_;
    std::function<void()> idle_;
    MetWall lastWall_;  // of the last job that stopped at one

    mutable std::mutex mutex_;
    std::unique_ptr<Job> job_;
    Text lastTag_;     // the status tag the last job ended with
    Text lastFolder_;  // the folder of the last job that started
    bool running_ = false;
    std::thread thread_;
};

}  // namespace lansong
