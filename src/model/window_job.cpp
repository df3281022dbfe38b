// The window's side of a job: started from the controls, shown in them (see window_job.h).
#include "model/window_job.h"

#include "dispatch/job.h"
#include "dispatch/job_to_continue.h"
#include "dispatch/start_refusal.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "foundation/text_lines.h"
#include "model/browser_login_setting.h"
#include "model/initial_texts.h"
#include "model/job_follow.h"
#include "model/job_settings.h"
#include "model/window_helpers.h"

namespace lansong {

JobOptions optionsOfBoxes(const MainWindowModel& model) {
    JobOptions options;
    options.mainPictures = model.checked(Control::mainImagesOption);
    options.detailPictures = model.checked(Control::detailImagesOption);
    options.otherPictures = model.checked(Control::otherImagesOption);
    options.sortedSaving = model.checked(Control::sortedSaveOption);
    // With neither package button selected there is no package to write.
    options.package = model.checked(Control::packageExportOption) &&
                      (model.checked(Control::combinedPackageChoice) ||
                       model.checked(Control::separatePackageChoice));
    // Mirrors its button even when `package` came out false, so it means something only together
    // with `package`.
    options.separatePackage = model.checked(Control::separatePackageChoice);
    options.stripLinks = model.checked(Control::stripLinksOption);
    return options;
}

namespace {

// A new job runs with the boxes and the settings that are no box.
JobOptions newJobOptions(const MainWindowModel& model) {
    JobOptions options = optionsOfBoxes(model);
    options.video = loadDesktopSettings().video;
    return options;
}

}  // namespace

Text tooManyLinesText() {
    return GBK_TEXT("一个任务最多") + textOfInt(kMostJobLines) + GBK_TEXT("行、") +
           textOfInt(static_cast<int>(kMostJobBytes >> 20)) +
           GBK_TEXT("MB：这些地址太多了，请分成几个任务下载。");
}

Text newDownloadsText(int count) {
    return GBK_TEXT("新下载：") + textOfInt(count) + GBK_TEXT("个文件");
}

// The job's events in the window's controls, on the job's thread.
class WindowJobs::Display final : public JobListener {
public:
    // Runs while WindowJobs is still being constructed; owner.model_ can be read because it is
    // declared, and so bound, before display_.
    explicit Display(WindowJobs& owner) : owner_(owner), model_(owner.model_) {}

    void status(const Text& text) override { model_.setText(Control::statusLabel, text); }
    void logged(const Text& address) override {
        appendToBox(model_, Control::downloadLogBox, address + "\r\n");
    }
    void styleSheetRead(const Text& address) override {
        appendToBox(model_, Control::cssUrlBox, address + "\r\n\r\n");
    }
    void counter(std::optional<int> newDownloads) override {
        model_.setText(Control::counterLabel,
                       newDownloads ? newDownloadsText(*newDownloads) : Text());
    }
    void progress(int position) override { model_.setNumber(Control::progressBar, position); }
    void busy(bool busy) override {
        model_.setText(Control::startButton, busy ? GBK_TEXT("正在下载中……") : startCaption());
    }
    void failed(const JobFailure& failure) override {
        const bool ofLine =
            lines_ != nullptr && failure.line > 0 && failure.line <= textCount(*lines_);
        model_.reportFailure(
            FailedItem{failure.line, ofLine ? textAt(*lines_, failure.line) : Text(),
                       failure.subject, chineseWords(failure.reason), failure.reason});
    }
    // The lines of the job about to run, for the failures' addresses; before its thread starts.
    // The job holds them until the next one starts, after this one's last event.
    void setLines(const TextLines& lines) { lines_ = &lines; }
    // How many of its lines are done already (a continued job's), before its thread starts.
    void countLines(int done, int count) {
        linesDone_ = done;
        lineCount_ = count;
        showLinesDone();
    }
    void lineEnded(const LineEnd& end) override {
        ++linesDone_;
        showLinesDone();
        const bool ofLine = lines_ != nullptr && end.line > 0 && end.line <= textCount(*lines_);
        if (ofLine && end.state == LineState::finished && !end.downloadFailed && owner_.lineDone_) {
            owner_.lineDone_(textAt(*lines_, end.line));
        }
    }
    void ended(const JobSummary& summary, const Text&) override {
        model_.setJobEnd(summary);
        owner_.showEnded();
    }

private:
    void showLinesDone() {
        model_.setText(Control::mainWindow, jobWindowTitle(linesDone_, lineCount_));
        model_.setNumber(Control::mainWindow, linesDoneShare(linesDone_, lineCount_));
    }

    WindowJobs& owner_;
    MainWindowModel& model_;
    const TextLines* lines_ = nullptr;
    int linesDone_ = 0;
    int lineCount_ = 0;
};

namespace {

void enableStart(MainWindowModel& model) {
    model.setText(Control::mainWindow, restingWindowTitle());
    model.setNumber(Control::mainWindow, 0);
    model.setText(Control::startButton, startCaption());
    model.setEnabled(Control::startButton, true);
    model.setEnabled(Control::itemUrlBox, true);
}

// Must name the same controls optionsOfBoxes() reads. A box left out here would still count at the
// next start, but changing it during a job would not reach that job.
bool isOptionBox(Control control) {
    switch (control) {
        case Control::mainImagesOption:
        case Control::detailImagesOption:
        case Control::otherImagesOption:
        case Control::sortedSaveOption:
        case Control::packageExportOption:
        case Control::separatePackageChoice:
        case Control::combinedPackageChoice:
        case Control::stripLinksOption:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The empty function handed on is not called, since clientForJob() looks at sharedHttp_ first.
WindowJobs::WindowJobs(MainWindowModel& model, Host& host, HttpClient& http, const Clock& clock,
                       int parallel)
    : WindowJobs(model, host, std::function<HttpClientOptions()>(), clock, parallel) {
    sharedHttp_ = &http;
}

WindowJobs::WindowJobs(MainWindowModel& model, Host& host,
                       std::function<HttpClientOptions()> clientOptions, const Clock& clock,
                       int parallel)
    : model_(model),
      host_(host),
      clientOptions_(std::move(clientOptions)),
      clock_(clock),
      parallel_(parallel),
      display_(std::make_unique<Display>(*this)) {
    // A box changed during a job applies from the job's next line.
    optionListener_ = model_.subscribe([this](Control control, Property property) {
        if (property != Property::checked || !isOptionBox(control)) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        JobOptions options = optionsOfBoxes(model_);
        options.video = job_->options().video;  // a setting, not a box
        job_->setOptions(options);
    });
}

WindowJobs::~WindowJobs() {
    // Unsubscribing comes first so that no box change reaches an object being torn down. The join
    // is needed because destroying a std::thread that is still joinable ends the program.
    model_.unsubscribe(optionListener_);
    if (thread_.joinable()) thread_.join();
}

bool WindowJobs::start() {
    const JobOptions options = newJobOptions(model_);
    const Text input = model_.text(Control::itemUrlBox);
    if (const StartRefusal refusal = startRefusal(options, input); refusal != StartRefusal::none) {
        showMessage(host_, startRefusalWords(refusal));
        return false;
    }
    TextLines lines;
    if (!eachLineOf(input, [&lines](std::string_view line) {
            lines.add(line);
            return lines.count() <= kMostJobLines && lines.bytes() <= kMostJobBytes;
        })) {
        showMessage(host_, tooManyLinesText());
        return false;
    }
    JobSetup setup{std::move(lines), model_.text(Control::saveFolderBox), options, lastTag_};
    setup.optionsMayChange = true;  // the boxes apply from the next line
    return launch(std::move(setup));
}

bool WindowJobs::startLines(const TextList& lines) {
    if (!mayStart()) return false;
    JobSetup setup{lines, model_.text(Control::saveFolderBox), newJobOptions(model_), lastTag_};
    setup.optionsMayChange = true;
    return launch(std::move(setup));
}

bool WindowJobs::continueJob(const Text& jobFolder) {
    if (running()) return false;
    JobToContinue found = findJobToContinue(jobFolder, workingDirectory());
    if (!found.found()) {
        showMessage(host_, GBK_TEXT("无法继续：文件夹《") + displayPath(jobFolder) +
                               GBK_TEXT("》中没有可以继续的任务记录，或记录已损坏。"));
        return false;
    }
    RecordedJob& recorded = found.job->recorded;
    if (found.finished()) {
        showMessage(host_, GBK_TEXT("这个任务的") + textOfInt(recorded.lineCount()) +
                               GBK_TEXT("个地址都已完成，无需继续。"));
        return false;
    }
    // The boxes show what the job runs with; the package choice follows the package.
    const JobOptions& o = recorded.options;
    model_.setChecked(Control::mainImagesOption, o.mainPictures);
    model_.setChecked(Control::detailImagesOption, o.detailPictures);
    model_.setChecked(Control::otherImagesOption, o.otherPictures);
    model_.setChecked(Control::sortedSaveOption, o.sortedSaving);
    model_.setChecked(Control::packageExportOption, o.package);
    model_.setEnabled(Control::separatePackageChoice, o.package);
    model_.setEnabled(Control::combinedPackageChoice, o.package);
    model_.setChecked(Control::separatePackageChoice, o.separatePackage);
    model_.setChecked(Control::combinedPackageChoice, !o.separatePackage);
    model_.setChecked(Control::stripLinksOption, o.stripLinks);
    JobSetup setup{std::move(recorded.lines), found.saveFolder, o, lastTag_};
    setup.continued = std::move(found.job);
    return launch(std::move(setup));
}

bool WindowJobs::launch(JobSetup setup) {
    if (thread_.joinable()) thread_.join();  // the last job has ended: its thread is returning
    setup.keepGoing = loadDesktopSettings().keepGoing;
    model_.setEnabled(Control::itemUrlBox, false);
    model_.setEnabled(Control::startButton, false);

    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_.reset();  // it fetched through the client that the next one replaces
    }
    Text refusal;
    HttpClient* http = clientForJob(refusal);
    if (http == nullptr) {
        enableStart(model_);
        showMessage(host_, refusal);
        return false;
    }
    auto job = std::make_unique<Job>(std::move(setup), *http, clock_, parallel_);
    job->listen(*display_);
    if (!job->begin()) {
        lastTag_ = job->statusTag();
        enableStart(model_);
        showMessage(host_, folderFailureMessage(*job));
        return false;
    }
    Job* running = nullptr;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        job_ = std::move(job);
        lastFolder_ = job_->folder();
        running_ = true;
        display_->setLines(job_->lines());
        int done = 0;
        for (int line = 1; line <= job_->lineCount(); ++line) {
            const LineState state = job_->lineState(line);
            if (state == LineState::finished || state == LineState::failed) ++done;
        }
        display_->countLines(done, job_->lineCount());
        model_.startFailures(lastFolder_);
        running = job_.get();
    }
    if (watchRunning_) watchRunning_(running->folder(), true);
    try {
        // The client goes with the job's end: its connections and their buffers are of no use
        // to a window that may stay open for hours. Only launch() and the destructor touch it
        // besides, each after joining this thread.
        thread_ = std::thread([this, running] {
            running->run();
            jobHttp_.reset();
        });
    } catch (const std::system_error&) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            running_ = false;
        }
        if (watchRunning_) watchRunning_(running->folder(), false);
        model_.setText(Control::statusLabel,
                       GBK_TEXT("（") + lastTag_ + GBK_TEXT("）无法启动下载线程，任务已中止！"));
        enableStart(model_);
        showMessage(host_, GBK_TEXT("无法启动下载线程，任务已中止。"));
        return false;
    }
    return true;
}

void WindowJobs::showEnded() {
    enableStart(model_);
    model_.setText(Control::counterLabel, idleCounterText());
    Text folder;
    MetWall wall;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        lastTag_ = job_->statusTag();
        folder = job_->folder();
        wall = job_->summary().stoppedAt;
        lastWall_ = wall;
    }
    // A job stopped at a wall is still to be finished: the next start offers it.
    if (watchRunning_ && wall.wall == Wall::none) watchRunning_(folder, false);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    if (wall.wall != Wall::none && wallMet_) {
        wallMet_();
    } else if (idle_) {
        idle_();
    }
}

WallAnswer WindowJobs::answerWall(Opener& opener) {
    MetWall wall;
    Text folder;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wall = lastWall_;
        folder = lastFolder_;
    }
    if (wall.wall == Wall::none) return WallAnswer::stop;
    const Text address = textOfUtf8(wall.address);
    const Text what = wall.wall == Wall::login ? GBK_TEXT("需要登录") : GBK_TEXT("需要通过验证");
    const Text pass = wall.wall == Wall::login ? GBK_TEXT("登录") : GBK_TEXT("通过验证");
    const Text message = GBK_TEXT("第") + textOfInt(wall.line) + GBK_TEXT("个地址") + what +
                         GBK_TEXT("，任务已暂停。\r\n\r\n请点“在浏览器中打开”，在浏览器中") + pass +
                         GBK_TEXT("后点“继续”；点“停止”以后再继续（下次启动时会提示）。\r\n\r\n") +
                         address;
    for (;;) {
        const WallAnswer answer = host_.askAtWall(message, GBK_TEXT("信息："));
        if (answer == WallAnswer::openInBrowser) {
            opener.openAddress(address);
            continue;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            lastWall_ = MetWall();
        }
        const bool continued = answer == WallAnswer::goOn && continueJob(folder);
        if (!continued && idle_) idle_();
        return answer;
    }
}

HttpClient* WindowJobs::clientForJob(Text& refusal) {
    if (sharedHttp_ != nullptr) return sharedHttp_;
    HttpClientOptions options = clientOptions_ ? clientOptions_() : HttpClientOptions();
    Text agentProblem;
    if (options.userAgent.empty()) {
        options.userAgent = jobUserAgent(loadDesktopSettings(), agentProblem);
        if (!agentProblem.empty())
            appendToBox(model_, Control::downloadLogBox, agentProblem + "\r\n");
    }
    // What the browser can't give is told in the log, in one line each, as the job goes on.
    JobCookies cookies = jobCookieSource(options, [this](const BrowserCookieProblem& problem) {
        appendToBox(model_, Control::downloadLogBox, browserProblemText(problem) + "\r\n");
    });
    if (!cookies.refusal.empty()) {
        refusal = cookies.refusal;
        return nullptr;
    }
    if (!cookies.notFound.empty()) {
        appendToBox(model_, Control::downloadLogBox, textOfUtf8(cookies.notFound) + "\r\n");
    }
    options.cookieSource = std::move(cookies.source);
    jobHttp_ = std::make_unique<HttpClient>(options);
    return jobHttp_.get();
}

bool WindowJobs::running() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool WindowJobs::mayStart() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !running_ && lastWall_.wall == Wall::none;
}

// Not for the job's own thread, which can't join itself. A second call returns at once.
void WindowJobs::waitUntilEnded() {
    if (thread_.joinable()) thread_.join();
}

// Holding mutex_ during the write keeps job_ from being replaced, and makes a job that is just
// ending wait in showEnded(). An ended job stays in job_, so this also works between jobs; with no
// job there is nothing to write and the result is empty.
Text WindowJobs::flushPackage() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!job_) return Text();
    const WriteResult written = job_->flushPackage();
    if (written.succeeded()) return Text();
    return failureLine(displayPath(job_->combinedPackage().path()), chineseWords(written.failure));
}

Text WindowJobs::lastJobFolder() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lastFolder_;
}

}  // namespace lansong
