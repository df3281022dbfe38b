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

    // A job continued: its lines and options are its record's. Nothing else is looked at
    // before the record was found good.
    std::optional<ContinueLookup> continued;
    if (options.continueFolder) {
        const std::string refused = continueRefusal(options, language);
        if (!refused.empty()) {
            streams.err << "lansong-cli: " << refused << '\n';
            return 2;
        }
        continued = lookUpContinuedJob(*options.continueFolder, currentFolder(), language);
        if (!continued->job) {
            (continued->exitStatus == 0 ? streams.out : streams.err)
                << (continued->exitStatus == 0 ? "" : "lansong-cli: ") << continued->message
                << '\n';
            return continued->exitStatus;
        }
        if (!continued->warning.empty())
            streams.err << "lansong-cli: " << continued->warning << '\n';
    }

    // The job's lines, held once: the arguments, then each list in turn.
    TextLines jobLines;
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
                streams.err << "lansong-cli: " << unreadableInputText(language) << '\n';
                return 2;
            }
            fits = !tooMany;
            continue;
        }
        const FileContent list = readUserFile(textOfFileName(file), kMaxListFileBytes);
        if (list.failure != ReadFailure::None) {
            streams.err << "lansong-cli: "
                        << unreadableFileText(file, list.failure, kMaxListFileBytes, language)
                        << '\n';
            return 2;
        }
        const std::string_view text(reinterpret_cast<const char*>(list.bytes.data()),
                                    list.bytes.size());
        jobLines.reserve(static_cast<std::size_t>(jobLines.count()) +
                             static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
                         jobLines.bytes() + text.size());
        fits = addLinesOf(text, jobLines);
    }
    if (!fits) {
        streams.err << "lansong-cli: " << tooManyLines(language) << '\n';
        return 2;
    }
    HttpClientOptions httpOptions = http;
    // The sites' walls, and their page hosts at a person's pace.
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
            streams.err << "lansong-cli: " << unsendableUserAgentText(language) << '\n';
            return 2;
        }
        httpOptions.userAgent = *options.userAgent;
    }
    if (options.retries) httpOptions.retry.retries = *options.retries;
    if (options.waitSeconds) {
        httpOptions.hostWait = std::chrono::milliseconds(std::llround(*options.waitSeconds * 1000));
    }
    if (options.cookieFile && options.cookiesFromBrowser) {
        streams.err << "lansong-cli: " << cookiesExcludeEachOtherText(language) << '\n';
        return 2;
    }
    if (options.cookieFile) {
        // The transports take a file they can't read for no cookies; the user meant a file.
        const CookieFileContent cookies =
            loadCookieFile(textOfFileName(*options.cookieFile), cookieClockNow());
        if (cookies.failure != ReadFailure::None) {
            streams.err << "lansong-cli: "
                        << unreadableFileText(*options.cookieFile, cookies.failure,
                                              kMaxCookieFileBytes, language)
                        << '\n';
            return 2;
        }
        httpOptions.cookieFile = *options.cookieFile;
    }
    if (options.caFile) {
        // Only read once a secure connection is made: a file that isn't there is told now.
        const FileContent certificates =
            readUserFile(textOfFileName(*options.caFile), kMaxListFileBytes);
        if (certificates.failure != ReadFailure::None) {
            streams.err << "lansong-cli: "
                        << unreadableFileText(*options.caFile, certificates.failure,
                                              kMaxListFileBytes, language)
                        << '\n';
            return 2;
        }
        httpOptions.caFile = *options.caFile;
    } else if (httpOptions.caFile.empty()) {
        httpOptions.caFile = environmentCaFile();
    }
    // What the browser's profile can't give is printed once the console is there, before any
    // request is made.
    std::function<void(const std::string&)> printLoginProblem;
    if (options.cookiesFromBrowser) {
        std::string error;
        httpOptions.cookieSource = openBrowserLogin(
            *options.cookiesFromBrowser,
            [&printLoginProblem, &streams](const std::string& line) {
                // Before the console is there, the line goes straight to standard error.
                if (printLoginProblem) {
                    printLoginProblem(line);
                } else {
                    streams.err << "lansong-cli: " << line << '\n';
                }
            },
            options.keepGoing, error, language);
        if (httpOptions.cookieSource == nullptr && !error.empty()) {
            streams.err << "lansong-cli: " << error << '\n';
            return 2;
        }
    }
    // The agent of the browser whose login the run uses, so its cookies keep their agent.
    if (options.userAgent && *options.userAgent == "browser") {
        std::string error;
        const std::optional<BrowserChoice> choice =
            options.cookiesFromBrowser ? parseBrowserChoice(*options.cookiesFromBrowser, error)
                                       : std::nullopt;
        const std::string agent = choice ? browserUserAgent(findCookieDatabase(*choice)) : "";
        if (agent.empty()) {
            streams.err << "lansong-cli: " << noBrowserAgentText(language) << '\n';
            return 2;
        }
        httpOptions.userAgent = agent;
    }

    // The window's refusals, in its words.
    if (const StartRefusal refusal =
            continued ? StartRefusal::none : startRefusal(options.job, jobLines);
        refusal != StartRefusal::none) {
        streams.err << "lansong-cli: " << forTerminal(startRefusalWords(refusal)) << '\n';
        return 2;
    }

    // -v: each request as it is answered, once the console is there (before any request).
    std::function<void(const std::string&)> printRequest;
    if (options.verbose) {
        httpOptions.onRequest = [&printRequest, language](const RequestNotice& notice) {
            printRequest(requestLine(notice, language));
        };
    }
    HttpClient client(httpOptions);
    // What the bar shows, from the job's events.
    std::atomic<int> lineInHand{0};
    std::atomic<int> linePosition{0};
    const Job* shown = nullptr;
    Console console(streams, options.quiet, language, [&] {
        const JobTally& tally = shown->tally();
        JobProgress progress;
        progress.lineCount = shown->lineCount();
        progress.linesDone = std::clamp(lineInHand - 1, 0, progress.lineCount);
        progress.linePosition = linePosition;
        // A continued job's earlier runs fetched the rest.
        progress.newFiles = tally.newFiles - shown->newFilesBefore();
        progress.failed = tally.failedDownloads;
        progress.failedLines = tally.failedLines;
        return progress;
    });
    printRequest = [&console](const std::string& line) { console.error(line); };
    JobPrinter printer(console, language, lineInHand, linePosition);
    // Before any thread starts, so that every thread leaves the two signals to the watch.
    std::atomic<Job*> signalled{nullptr};
    std::optional<SignalWatch> signals;
    if (streams.endOnSignals) {
        signals.emplace([&](int signal) {
            console.endProgress();
            // Every file is written whole; what the job has done stays, the package included,
            // and the files still under way go.
            Job* job = signalled.load();
            int unwritten = 0;
            if (job != nullptr) {
                const WriteResult written = job->flushPackage();
                if (!written.succeeded()) {
                    unwritten = 1;
                    printer.failed({0, FailureScope::download,
                                    displayPath(job->combinedPackage().path()), written.failure});
                }
            }
            removeOwnTemporaryFiles();
            console.error(stoppedBySignalText(signal, language));
            if (job != nullptr && !job->folder().empty()) {
                console.summary(countsOf(job->summary(), unwritten));
                console.error(continueHintText(continueCommand(nativePath(job->folder()), options),
                                               language));
            }
            std::_Exit(128 + signal);
        });
    }
    printLoginProblem = [&console](const std::string& line) { console.error(line); };

    JobSetup setup{std::move(jobLines),
                   options.saveFolder ? textOfNativePath(*options.saveFolder) : currentFolder(),
                   options.job};
    setup.keepGoing = options.keepGoing;
    if (continued) {
        setup.lines = std::move(continued->job->recorded.lines);
        setup.saveFolder = continued->saveFolder;
        setup.options = continued->job->recorded.options;
        setup.continued = std::move(continued->job);
    }
    // A wait between requests asks for politeness: one request at a time.
    Job job(std::move(setup), client, clock, options.waitSeconds ? 1 : options.parallel);
    shown = &job;
    std::optional<ResizeWatch> resizeWatch;
    if (console.showsProgress()) resizeWatch.emplace([&console] { console.redraw(); });

    job.listen(printer);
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

}  // namespace lansong::cli
