// lansong-cli's run as named steps: the arguments read, the job looked up or its lines read, the
// HTTP options, cookies and login, the refusals, the console and signals, the job and its summary.
#include "app/cli/cli_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>

#include "app/cli/browser_login.h"
#include "app/cli/cli_messages.h"
#include "app/cli/cli_options.h"
#include "app/cli/continue_job.h"
#include "app/cli/progress_line.h"
#include "app/cli/request_log.h"
#include "app/cli/signal_watch.h"
#include "app/cli/terminal.h"
#include "app/cli/wall_stop.h"
#include "dispatch/job.h"
#include "dispatch/start_refusal.h"
#include "foundation/browser_cookies/browser_agent.h"
#include "foundation/clock.h"
#include "foundation/cookie_store.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/native_path.h"
#include "foundation/text_lines.h"
#include "jobs/failures.h"
#include "sites/walls.h"

namespace lansong::cli {
namespace {

std::string forTerminal(const Text& text) {
    std::string out = utf8OfText(text);
    std::string::size_type at = 0;
    while ((at = out.find("\r\n", at)) != std::string::npos) out.erase(at, 1);
    return out;
}

// Everything the command line prints, from whichever thread, one line at a time. On a terminal
// the job's progress bar stays under the status lines on standard error: it is drawn anew from
// the job's state after every line printed, so it never shows an earlier line's state.
class Console {
public:
    Console(CliStreams streams, bool quiet, Language language,
            std::function<JobProgress()> progressNow)
        : streams_(std::move(streams)),
          quiet_(quiet),
          language_(language),
          progressNow_(std::move(progressNow)) {}

    bool showsProgress() const { return !quiet_ && streams_.errIsTerminal; }

    void status(const Text& text) {
        if (quiet_) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        streams_.out << forTerminal(text) << '\n' << std::flush;
        drawBar();
    }

    void error(const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        streams_.err << "lansong-cli: " << line << '\n' << std::flush;
        drawBar();
    }

    // From the first line of the job on.
    void startProgress() {
        const std::lock_guard<std::mutex> lock(mutex_);
        barOn_ = showsProgress();
    }

    // The line's position moved: nobody reads more than a few redraws a second; the start and
    // the end of a line are always drawn.
    void progressMoved(int position) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!barOn_) return;
        const auto now = std::chrono::steady_clock::now();
        const bool edge = position <= 0 || position >= 100;
        if (!edge && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        clearBar();
        drawBar();
    }

    // The terminal was resized.
    void redraw() {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        drawBar();
    }

    void endProgress() {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        barOn_ = false;
    }

    void summary(const SummaryCounts& counts) {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        streams_.out << summaryText(counts, language_) << std::flush;
    }

private:
    // The cursor waits at the start of the bar, not at its end: a terminal made narrower may
    // fold the bar onto more rows, and erasing from its start to the end of the screen then
    // takes them all.
    void clearBar() {
        if (!barDrawn_) return;
        streams_.err << "\r\033[J" << std::flush;
        barDrawn_ = false;
    }
    void drawBar() {
        if (!barOn_) return;
        const int columns = streams_.columns ? streams_.columns() : 0;
        const std::string line =
            progressLine(progressNow_(), columns > 0 ? columns : kDefaultColumns, language_);
        if (line.empty()) return;
        streams_.err << line << '\r' << std::flush;
        barDrawn_ = true;
        lastDraw_ = std::chrono::steady_clock::now();
    }

    static constexpr int kDefaultColumns = 80;
    CliStreams streams_;
    bool quiet_;
    Language language_;
    std::function<JobProgress()> progressNow_;
    std::mutex mutex_;
    bool barOn_ = false;
    bool barDrawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_;
};

// The job's events on the console: status lines on standard output, failures on standard error
// in the locale's language with the line they belong to, and what the bar needs.
class JobPrinter final : public JobListener {
public:
    JobPrinter(Console& console, Language language, std::atomic<int>& lineInHand,
               std::atomic<int>& linePosition)
        : console_(console),
          language_(language),
          lineInHand_(lineInHand),
          linePosition_(linePosition) {}

    void status(const Text& text) override { console_.status(text); }
    void lineStarted(int line, int) override {
        linePosition_ = 0;
        lineInHand_ = line;
    }
    void progress(int position) override {
        if (position > linePosition_) linePosition_ = std::min(position, 100);
        console_.progressMoved(position);
    }
    void lineEnded(const LineEnd& end) override { lineInHand_ = end.line + 1; }
    void failed(const JobFailure& failure) override {
        const std::string reason = language_ == Language::chinese
                                       ? oneLine(forTerminal(chineseWords(failure.reason)))
                                       : oneLine(englishWords(failure.reason));
        console_.error(failureLine(
            failure.line, oneLine(forTerminal(shownSubject(failure.subject))), reason, language_));
    }

private:
    static std::string oneLine(std::string text) {
        for (char& c : text) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        return text;
    }

    Console& console_;
    Language language_;
    std::atomic<int>& lineInHand_;
    std::atomic<int>& linePosition_;
};

// The lines of a list, made Text: LF, CR LF or CR alone end a line; a final line break adds no
// empty line. False once they are more than one job takes.
bool addLinesOf(std::string_view list, TextLines& lines) {
    return eachLineOf(list, [&lines](std::string_view line) {
        lines.add(textOfUtf8(line));
        return lines.count() <= kMostJobLines && lines.bytes() <= kMostJobBytes;
    });
}

// Standard input's lines; false, with `tooMany` set when that is why, when they can't be had.
bool addLinesOf(std::istream& in, TextLines& lines, bool& tooMany) {
    std::string content;
    try {
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // the stream buffer throws past the stream for a read error
    }
    tooMany = !addLinesOf(content, lines);
    return !tooMany && !in.bad();
}

std::string tooManyLines(Language language) {
    const std::string lines = std::to_string(kMostJobLines);
    const std::string megabytes = std::to_string(kMostJobBytes >> 20);
    return language == Language::chinese
               ? "地址太多：一个任务最多 " + lines + " 行、共 " + megabytes +
                     " MB；请把列表分成几个任务"
               : "too many lines: a job takes at most " + lines + " lines and " + megabytes +
                     " MB of them; split the list into several jobs";
}

// A file named on the command line by its name as given: UTF-8 on Windows, bytes elsewhere.
Text textOfFileName(const std::string& name) {
    return textOfNativePath(name);
}

// The current directory; "." when the system can't name it, so nothing lands at the root.
Text currentFolder() {
    const Text folder = workingDirectory();
    return folder.empty() ? Text(".") : folder;
}

// What the end of the job tells, `unwritten` files more failed than the job counted.
SummaryCounts countsOf(const JobSummary& summary, int unwritten) {
    SummaryCounts counts;
    counts.jobFolder = nativePath(summary.folder);
    counts.newFiles = summary.continued ? summary.newFilesThisRun : summary.newFiles;
    counts.failed = summary.failedDownloads + unwritten;
    counts.failedLines = summary.failedLines;
    counts.continued = summary.continued;
    counts.linesDone = summary.linesDone;
    counts.lineCount = summary.lines;
    counts.jobFiles = summary.newFiles;
    return counts;
}

// The steps of a run. A step that ends the run gives its exit status; nothing while it goes on.
using Ending = std::optional<int>;

Ending refused(const CliStreams& streams, const std::string& line) {
    streams.err << "lansong-cli: " << line << '\n';
    return 2;
}

// A bad command line, --help, --version and --list-browsers end the run at once.
Ending answerWithoutJob(const ParseResult& parsed, const CliStreams& streams, Language language) {
    const CliOptions& options = parsed.options;
    if (!parsed.error.empty()) {
        streams.err << "lansong-cli: " << parsed.error << '\n' << tryHelpText(language) << '\n';
        return 2;
    }
    if (options.help) {
        streams.out << usageText(language);
        return 0;
    }
    if (options.version) {
        streams.out << "lansong-cli " << LANSONG_VERSION << '\n';
        return 0;
    }
    if (options.listBrowsers) {
        for (const std::string& choice : browserChoicesFound()) streams.out << choice << '\n';
        return 0;
    }
    return std::nullopt;
}

// A job continued: its lines and options are its record's. Nothing else is looked at before
// the record was found good.
Ending lookUpContinued(const CliOptions& options, const CliStreams& streams, Language language,
                       std::optional<ContinueLookup>& continued) {
    if (!options.continueFolder) return std::nullopt;
    const std::string refusal = continueRefusal(options, language);
    if (!refusal.empty()) return refused(streams, refusal);
    continued = lookUpContinuedJob(*options.continueFolder, currentFolder(), language);
    if (!continued->job) {
        (continued->exitStatus == 0 ? streams.out : streams.err)
            << (continued->exitStatus == 0 ? "" : "lansong-cli: ") << continued->message << '\n';
        return continued->exitStatus;
    }
    if (!continued->warning.empty()) streams.err << "lansong-cli: " << continued->warning << '\n';
    return std::nullopt;
}

// The job's lines, held once: the arguments, then each list in turn.
Ending readJobLines(const CliOptions& options, const CliStreams& streams, Language language,
                    TextLines& jobLines) {
    bool fits = true;
    for (const std::string& line : options.lines) {
        jobLines.add(textOfUtf8(line));
        fits = fits && jobLines.count() <= kMostJobLines && jobLines.bytes() <= kMostJobBytes;
    }
    for (const std::string& file : options.inputFiles) {
        if (!fits) break;
        if (file == "-") {
            bool tooMany = false;
            if (!addLinesOf(streams.in, jobLines, tooMany) && !tooMany) {
                return refused(streams, unreadableInputText(language));
            }
            fits = !tooMany;
            continue;
        }
        const FileContent list = readUserFile(textOfFileName(file), kMaxListFileBytes);
        if (list.failure != ReadFailure::None) {
            return refused(streams,
                           unreadableFileText(file, list.failure, kMaxListFileBytes, language));
        }
        const std::string_view text(reinterpret_cast<const char*>(list.bytes.data()),
                                    list.bytes.size());
        jobLines.reserve(static_cast<std::size_t>(jobLines.count()) +
                             static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                         jobLines.bytes() + text.size());
        fits = addLinesOf(text, jobLines);
    }
    if (!fits) return refused(streams, tooManyLines(language));
    return std::nullopt;
}

// The sites' walls and their page hosts at a person's pace, the agent, the retries and the wait.
Ending applyHttpOptions(const CliOptions& options, const CliStreams& streams, Language language,
                        HttpClientOptions& httpOptions) {
    if (!httpOptions.walls.redirect && !httpOptions.walls.answer) {
        httpOptions.walls = siteWallRules();
    }
    if (httpOptions.pagePace.hosts.empty()) {
        httpOptions.pagePace =
            sitePagePace(std::chrono::milliseconds(std::llround(options.pageWaitLeast * 1000)),
                         std::chrono::milliseconds(std::llround(options.pageWaitMost * 1000)));
    }
    if (options.userAgent && *options.userAgent != "browser") {
        if (!isSendableUserAgent(*options.userAgent)) {
            return refused(streams, unsendableUserAgentText(language));
        }
        httpOptions.userAgent = *options.userAgent;
    }
    if (options.retries) httpOptions.retry.retries = *options.retries;
    if (options.waitSeconds) {
        httpOptions.hostWait = std::chrono::milliseconds(std::llround(*options.waitSeconds * 1000));
    }
    return std::nullopt;
}

// The files the options name for the client, read now so that one that can't be is told now.
Ending readClientFiles(const CliOptions& options, const CliStreams& streams, Language language,
                       HttpClientOptions& httpOptions) {
    if (options.cookieFile && options.cookiesFromBrowser) {
        return refused(streams, cookiesExcludeEachOtherText(language));
    }
    if (options.cookieFile) {
        // The transports take a file they can't read for no cookies; the user meant a file.
        const CookieFileContent cookies =
            loadCookieFile(textOfFileName(*options.cookieFile), cookieClockNow());
        if (cookies.failure != ReadFailure::None) {
            return refused(streams, unreadableFileText(*options.cookieFile, cookies.failure,
                                                       kMaxCookieFileBytes, language));
        }
        httpOptions.cookieFile = *options.cookieFile;
    }
    if (options.caFile) {
        // Only read once a secure connection is made: a file that isn't there is told now.
        const FileContent certificates =
            readUserFile(textOfFileName(*options.caFile), kMaxListFileBytes);
        if (certificates.failure != ReadFailure::None) {
            return refused(streams, unreadableFileText(*options.caFile, certificates.failure,
                                                       kMaxListFileBytes, language));
        }
        httpOptions.caFile = *options.caFile;
    } else if (httpOptions.caFile.empty()) {
        httpOptions.caFile = environmentCaFile();
    }
    return std::nullopt;
}

// Lines told before the console is there go straight to standard error; then through it.
class ConsoleToCome {
public:
    explicit ConsoleToCome(const CliStreams& streams) : err_(streams.err) {}
    void error(const std::string& line) {
        if (console_ != nullptr) {
            console_->error(line);
        } else {
            err_ << "lansong-cli: " << line << '\n';
        }
    }
    // Before any thread that may tell a line starts.
    void reach(Console& console) { console_ = &console; }

private:
    std::ostream& err_;
    Console* console_ = nullptr;
};

// The browser's login, and its agent, so that its cookies keep their agent. What the profile
// can't give is told as the job goes on, on the console once it is there.
Ending openLogin(const CliOptions& options, const CliStreams& streams, Language language,
                 HttpClientOptions& httpOptions, ConsoleToCome& console) {
    if (options.cookiesFromBrowser) {
        std::string error;
        httpOptions.cookieSource = openBrowserLogin(
            *options.cookiesFromBrowser,
            [&console](const std::string& line) { console.error(line); }, options.keepGoing, error,
            language);
        if (httpOptions.cookieSource == nullptr && !error.empty()) return refused(streams, error);
    }
    if (options.userAgent && *options.userAgent == "browser") {
        std::string error;
        const std::optional<BrowserChoice> choice =
            options.cookiesFromBrowser ? parseBrowserChoice(*options.cookiesFromBrowser, error)
                                       : std::nullopt;
        const std::string agent = choice ? browserUserAgent(findCookieDatabase(*choice)) : "";
        if (agent.empty()) return refused(streams, noBrowserAgentText(language));
        httpOptions.userAgent = agent;
    }
    return std::nullopt;
}

// The window's refusals, in its words; a continued job has its record's lines and options.
Ending refuseToStart(const CliOptions& options, bool continued, const TextLines& lines,
                     const CliStreams& streams) {
    if (continued) return std::nullopt;
    const StartRefusal refusal = startRefusal(options.job, lines);
    if (refusal == StartRefusal::none) return std::nullopt;
    return refused(streams, forTerminal(startRefusalWords(refusal)));
}

// What the run shows of its job: the console, the printer of the job's events, and what the bar
// reads of the job shown.
class JobOutput {
public:
    JobOutput(const CliStreams& streams, bool quiet, Language language)
        : console_(streams, quiet, language, [this] { return progressNow(); }),
          printer_(console_, language, lineInHand_, linePosition_) {}

    Console& console() { return console_; }
    JobPrinter& printer() { return printer_; }
    // Before the job's first event.
    void show(const Job& job) { shown_ = &job; }

private:
    JobProgress progressNow() const {
        const JobTally& tally = shown_->tally();
        JobProgress progress;
        progress.lineCount = shown_->lineCount();
        progress.linesDone = std::clamp(lineInHand_ - 1, 0, progress.lineCount);
        progress.linePosition = linePosition_;
        // A continued job's earlier runs fetched the rest.
        progress.newFiles = tally.newFiles - shown_->newFilesBefore();
        progress.failed = tally.failedDownloads;
        progress.failedLines = tally.failedLines;
        return progress;
    }

    std::atomic<int> lineInHand_{0};
    std::atomic<int> linePosition_{0};
    const Job* shown_ = nullptr;
    Console console_;
    JobPrinter printer_;
};

// Ctrl-C and SIGTERM: every file is written whole; what the job has done stays, the package
// included, and the files still under way go. Before any thread starts, so that every thread
// leaves the two signals to the watch.
void endOnSignals(std::optional<SignalWatch>& watch, JobOutput& output,
                  const std::atomic<Job*>& signalled, const CliOptions& options,
                  Language language) {
    watch.emplace([&output, &signalled, &options, language](int signal) {
        output.console().endProgress();
        Job* job = signalled.load();
        int unwritten = 0;
        if (job != nullptr) {
            const WriteResult written = job->flushPackage();
            if (!written.succeeded()) {
                unwritten = 1;
                output.printer().failed({0, FailureScope::download,
                                         displayPath(job->combinedPackage().path()),
                                         written.failure});
            }
        }
        removeOwnTemporaryFiles();
        output.console().error(stoppedBySignalText(signal, language));
        if (job != nullptr && !job->folder().empty()) {
            output.console().summary(countsOf(job->summary(), unwritten));
            output.console().error(
                continueHintText(continueCommand(nativePath(job->folder()), options), language));
        }
        std::_Exit(128 + signal);
    });
}

JobSetup setupOf(const CliOptions& options, TextLines lines,
                 std::optional<ContinueLookup>& continued) {
    JobSetup setup{std::move(lines),
                   options.saveFolder ? textOfNativePath(*options.saveFolder) : currentFolder(),
                   options.job};
    setup.keepGoing = options.keepGoing;
    if (continued) {
        setup.lines = std::move(continued->job->recorded.lines);
        setup.saveFolder = continued->saveFolder;
        setup.options = continued->job->recorded.options;
        setup.continued = std::move(continued->job);
    }
    return setup;
}

// A wait between requests asks for politeness: one request at a time.
int parallelOf(const CliOptions& options) {
    return options.waitSeconds ? 1 : options.parallel;
}

// The job run with its bar, and what its end tells.
int runJob(Job& job, JobOutput& output, std::atomic<Job*>& signalled, const CliOptions& options,
           Language language) {
    Console& console = output.console();
    output.show(job);
    std::optional<ResizeWatch> resizeWatch;
    if (console.showsProgress()) resizeWatch.emplace([&console] { console.redraw(); });

    job.listen(output.printer());
    signalled = &job;
    if (!job.begin()) {
        // The window's words in Chinese.
        const std::string folder = nativePath(job.folder());
        console.error(language == Language::chinese ? forTerminal(folderFailureMessage(job))
                      : job.heldElsewhere()         ? heldElsewhereText(folder)
                                                    : folderFailureText(folder));
        return 2;
    }
    console.startProgress();
    job.run();
    console.endProgress();
    resizeWatch.reset();

    const JobSummary summary = job.summary();
    console.summary(countsOf(summary, 0));
    if (summary.stoppedAt.wall != Wall::none) {
        console.error(wallStopText(language, summary.stoppedAt,
                                   continueCommand(nativePath(summary.folder), options)));
        return kStoppedAtWall;
    }
    return (summary.failedDownloads > 0 || summary.failedLines > 0) ? 1 : 0;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, CliStreams streams) {
    const SystemClock clock;
    return runCli(arguments, streams, clock);
}

int runCli(const std::vector<std::string>& arguments, CliStreams streams, const Clock& clock) {
    return runCli(arguments, streams, clock, HttpClientOptions());
}

int runCli(const std::vector<std::string>& arguments, CliStreams streams, const Clock& clock,
           const HttpClientOptions& http) {
    const Language language = environmentLanguage();
    const ParseResult parsed = parseCommandLine(arguments, language);
    if (const Ending end = answerWithoutJob(parsed, streams, language)) return *end;
    const CliOptions& options = parsed.options;

    std::optional<ContinueLookup> continued;
    if (const Ending end = lookUpContinued(options, streams, language, continued)) return *end;
    TextLines lines;
    if (const Ending end = readJobLines(options, streams, language, lines)) return *end;
    HttpClientOptions httpOptions = http;
    if (const Ending end = applyHttpOptions(options, streams, language, httpOptions)) return *end;
    if (const Ending end = readClientFiles(options, streams, language, httpOptions)) return *end;
    ConsoleToCome console(streams);
    if (const Ending end = openLogin(options, streams, language, httpOptions, console)) {
        return *end;
    }
    if (const Ending end = refuseToStart(options, continued.has_value(), lines, streams)) {
        return *end;
    }

    // -v: each request as it is answered.
    if (options.verbose) {
        httpOptions.onRequest = [&console, language](const RequestNotice& notice) {
            console.error(requestLine(notice, language));
        };
    }
    HttpClient client(httpOptions);
    JobOutput output(streams, options.quiet, language);
    std::atomic<Job*> signalled{nullptr};
    std::optional<SignalWatch> signals;
    if (streams.endOnSignals) endOnSignals(signals, output, signalled, options, language);
    console.reach(output.console());

    Job job(setupOf(options, std::move(lines), continued), client, clock, parallelOf(options));
    return runJob(job, output, signalled, options, language);
}

}  // namespace lansong::cli
