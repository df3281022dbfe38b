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
#include "app/cli/cli_options.h"
#include "app/cli/progress_line.h"
#include "app/cli/signal_watch.h"
#include "app/cli/terminal.h"
#include "dispatch/job_loop.h"
#include "dispatch/session.h"
#include "foundation/clock.h"
#include "foundation/cookie_store.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/native_path.h"
#include "model/main_window_model.h"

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

    void summary(const std::string& jobFolder, int newFiles, int failed, int failedLines) {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearBar();
        streams_.out << summaryLine(jobFolder, newFiles, failed, failedLines, language_) << '\n'
                     << std::flush;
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

class CliHost : public Host {
public:
    explicit CliHost(Console& console) : console_(console) {}
    void showMessage(const Text& message, const Text&) override {
        console_.error(forTerminal(message));
    }

private:
    Console& console_;
};

// The lines of a list: LF or CR LF end a line; a final line break adds no empty line.
void appendLinesOf(const std::string& content, std::vector<std::string>& lines) {
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
}

bool appendLinesOf(std::istream& in, std::vector<std::string>& lines) {
    std::string content;
    try {
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // the stream buffer throws past the stream for a read error
    }
    appendLinesOf(content, lines);
    return !in.bad();
}

// Why a file named on the command line (a list, the cookies) was not read, for the message
// that names it; "" when it was.
std::string refusalOf(ReadFailure failure, std::size_t maxBytes) {
    switch (failure) {
        case ReadFailure::None:
            return {};
        case ReadFailure::Missing:
            return "no such file";
        case ReadFailure::NotARegularFile:
            return "not a regular file";
        case ReadFailure::TooLarge:
            return "larger than " + std::to_string(maxBytes >> 20) + " MB";
        case ReadFailure::Unreadable:
            break;
    }
    return "cannot be read";
}

// A file named on the command line by its name as given: UTF-8 on Windows, bytes elsewhere.
Text textOfFileName(const std::string& name) {
    return textOfNativePath(name);
}

// Runs dispatchTick on this thread whenever dispatchTimer is armed, until the job ends.
class TickLoop {
public:
    explicit TickLoop(Session& session) : session_(session) {}

    void onTimerChanged() {
        const std::lock_guard<std::mutex> lock(mutex_);
        armed_ = session_.model.number(Control::dispatchTimer) != 0;
        if (armed_) wake_.notify_one();
    }

    // beforeTick runs after a worker's last step on the job and before the tick starts the next
    // one, so it may read the job's fields; afterwards a worker may be changing the cursor.
    template <typename BeforeTick>
    void run(BeforeTick beforeTick) {
        while (session_.jobActive) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return armed_; });
                armed_ = false;
            }
            beforeTick();
            dispatchTick(session_);
        }
    }

private:
    Session& session_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
};

// The current directory; "." when the system can't name it, so nothing lands at the root.
Text currentFolder() {
    const Text folder = workingDirectory();
    return folder.empty() ? Text(".") : folder;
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
    const ParseResult parsed = parseCommandLine(arguments);
    const CliOptions& options = parsed.options;
    if (!parsed.error.empty()) {
        streams.err << "lansong-cli: " << parsed.error << "\nTry 'lansong-cli --help'.\n";
        return 2;
    }
    if (options.help) {
        streams.out << usageText();
        return 0;
    }
    if (options.version) {
        streams.out << "lansong-cli " << LANSONG_VERSION << '\n';
        return 0;
    }

    std::vector<std::string> lines = options.lines;
    for (const std::string& file : options.inputFiles) {
        if (file == "-") {
            if (!appendLinesOf(streams.in, lines)) {
                streams.err << "lansong-cli: cannot read standard input\n";
                return 2;
            }
            continue;
        }
        const FileContent list = readUserFile(textOfFileName(file), kMaxListFileBytes);
        if (list.failure != ReadFailure::None) {
            streams.err << "lansong-cli: cannot read " << file << ": "
                        << refusalOf(list.failure, kMaxListFileBytes) << '\n';
            return 2;
        }
        appendLinesOf(std::string(list.bytes.begin(), list.bytes.end()), lines);
    }
    HttpClientOptions httpOptions = http;
    if (options.retries) httpOptions.retry.retries = *options.retries;
    if (options.waitSeconds) {
        httpOptions.hostWait = std::chrono::milliseconds(std::llround(*options.waitSeconds * 1000));
    }
    if (options.cookieFile && options.cookiesFromBrowser) {
        streams.err << "lansong-cli: --cookies and --cookies-from-browser exclude each other\n";
        return 2;
    }
    if (options.cookieFile) {
        // The transports take a file they can't read for no cookies; the user meant a file.
        const CookieFileContent cookies =
            loadCookieFile(textOfFileName(*options.cookieFile), cookieClockNow());
        if (cookies.failure != ReadFailure::None) {
            streams.err << "lansong-cli: cannot read " << *options.cookieFile << ": "
                        << refusalOf(cookies.failure, kMaxCookieFileBytes) << '\n';
            return 2;
        }
        httpOptions.cookieFile = *options.cookieFile;
    }
    // What the browser's profile can't give is printed once the console is there, before any
    // request is made.
    std::function<void(const std::string&)> printLoginProblem;
    if (options.cookiesFromBrowser) {
        std::string error;
        httpOptions.cookieSource = openBrowserLogin(
            *options.cookiesFromBrowser,
            [&printLoginProblem](const std::string& line) { printLoginProblem(line); }, error);
        if (httpOptions.cookieSource == nullptr) {
            streams.err << "lansong-cli: " << error << '\n';
            return 2;
        }
    }

    Text itemText;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) itemText += "\r\n";
        itemText += textOfUtf8(lines[i]);
    }

    MainWindowModel model;
    HttpClient client(httpOptions);
    // What the bar shows. The line in hand and the job's size are set on this thread before each
    // tick; the line's position only grows while the line runs (its worker drops it to 0 as it
    // ends the line).
    std::atomic<int> lineInHand{0};
    std::atomic<int> lineCount{0};
    std::atomic<int> linePosition{0};
    JobTally* tally = nullptr;
    Console console(streams, options.quiet, environmentLanguage(), [&] {
        JobProgress progress;
        progress.lineCount = lineCount;
        progress.linesDone = std::clamp(lineInHand - 1, 0, progress.lineCount);
        progress.linePosition = linePosition;
        progress.newFiles = tally->newFiles;
        progress.failed = tally->failedDownloads;
        progress.failedLines = tally->failedLines;
        return progress;
    });
    // Before any thread starts, so that every thread leaves the two signals to the watch.
    Session* signalled = nullptr;
    std::optional<SignalWatch> signals;
    if (streams.endOnSignals) {
        signals.emplace([&](int signal) {
            console.endProgress();
            // Every file is written whole; what the job has done stays, the package included.
            if (signalled != nullptr) {
                static_cast<void>(signalled->combinedPackage.flush(*signalled->io));
            }
            console.error("stopped by signal " + std::to_string(signal));
            std::_Exit(128 + signal);
        });
    }
    printLoginProblem = [&console](const std::string& line) { console.error(line); };
    CliHost host(console);
    Session session(model, host, client, clock);
    tally = &session.tally;
    // A wait between requests asks for politeness: one request at a time.
    session.foundationIo.setParallel(options.waitSeconds ? 1 : options.parallel, kParallelPerHost);
    TickLoop loop(session);
    std::optional<ResizeWatch> resizeWatch;
    if (console.showsProgress()) resizeWatch.emplace([&console] { console.redraw(); });

    model.setText(Control::saveFolderBox,
                  options.saveFolder ? textOfNativePath(*options.saveFolder) : currentFolder());
    applyClicks(model, options.clicks);
    model.setText(Control::itemUrlBox, itemText);

    const int listener = model.subscribe([&](Control control, Property property) {
        if (control == Control::statusLabel && property == Property::text) {
            console.status(model.text(Control::statusLabel));
        } else if (control == Control::dispatchTimer) {
            loop.onTimerChanged();
        } else if (control == Control::progressBar) {
            const int position = model.number(Control::progressBar);
            if (position > linePosition) linePosition = std::min(position, 100);
            console.progressMoved(position);
        }
    });
    // One line per failed address, file or line, as it happens, also when quiet.
    const int failureListener =
        model.subscribeFailures([&console](const Text& line) { console.error(forTerminal(line)); });

    signalled = &session;
    startJob(session);
    if (!session.jobActive) {
        model.unsubscribeFailures(failureListener);
        model.unsubscribe(listener);
        return 2;
    }
    lineCount = session.job.lineCount;
    console.startProgress();
    // The line the tick is about to take; the end tick's is past the last.
    loop.run([&] {
        lineInHand = session.job.cursor;
        linePosition = 0;
    });
    session.threads.waitUntilIdle();
    model.unsubscribeFailures(failureListener);
    model.unsubscribe(listener);
    console.endProgress();
    resizeWatch.reset();

    const int failed = session.tally.failedDownloads;
    const int failedLines = session.tally.failedLines;
    console.summary(nativePath(session.lastJobFolder), session.tally.newFiles, failed, failedLines);
    return (failed > 0 || failedLines > 0 || session.jobAborted) ? 1 : 0;
}

}  // namespace lansong::cli
