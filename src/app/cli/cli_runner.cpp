#include "app/cli/cli_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "app/cli/cli_options.h"
#include "dispatch/job_loop.h"
#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/native_path.h"
#include "jobs/session.h"
#include "model/main_window_model.h"

namespace lansong::cli {
namespace {

std::string forTerminal(const Text& text) {
    std::string out = utf8OfText(text);
    std::string::size_type at = 0;
    while ((at = out.find("\r\n", at)) != std::string::npos) out.erase(at, 1);
    return out;
}

// Everything the command line prints, from whichever thread, one line at a time.
class Console {
public:
    Console(CliStreams streams, bool quiet) : streams_(streams), quiet_(quiet) {}

    void status(const Text& text) {
        if (quiet_) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        clearProgress();
        streams_.out << forTerminal(text) << '\n' << std::flush;
        drawProgress();
    }

    void error(const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearProgress();
        streams_.err << "lansong-cli: " << line << '\n' << std::flush;
        drawProgress();
    }

    void progress(int line, int lineCount, int position, int newFiles) {
        if (quiet_ || !streams_.errIsTerminal) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        // Nobody reads more than a few redraws a second; the start and the end of a line are
        // always drawn.
        const auto now = std::chrono::steady_clock::now();
        const bool edge = position == 0 || position >= 100;
        if (!edge && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        lastDraw_ = now;
        position = std::clamp(position, 0, 100);
        constexpr int kWidth = 30;
        const int filled = position * kWidth / 100;
        std::ostringstream bar;
        bar << '[' << std::string(static_cast<std::size_t>(filled), '#')
            << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << line << '/'
            << lineCount << "  " << position << "%  new files: " << newFiles;
        progressLine_ = bar.str();
        clearProgress();
        drawProgress();
    }

    void endProgress() {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearProgress();
        progressLine_.clear();
    }

    void summary(const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex_);
        clearProgress();
        streams_.out << line << '\n' << std::flush;
    }

private:
    void clearProgress() {
        if (streams_.errIsTerminal && !progressLine_.empty()) streams_.err << "\r\033[K";
    }
    void drawProgress() {
        if (streams_.errIsTerminal && !progressLine_.empty()) {
            streams_.err << progressLine_ << std::flush;
        }
    }

    CliStreams streams_;
    bool quiet_;
    std::mutex mutex_;
    std::string progressLine_;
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

// The lines of a file: LF or CR LF end a line; a final line break adds no empty line.
bool appendLinesOf(std::istream& in, std::vector<std::string>& lines) {
    std::string content;
    try {
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return false;  // the stream buffer throws past the stream for a folder or a read error
    }
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return !in.bad();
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
        std::ifstream in(file, std::ios::binary);
        if (!in || !appendLinesOf(in, lines)) {
            streams.err << "lansong-cli: cannot read " << file << '\n';
            return 2;
        }
    }
    Text itemText;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) itemText += "\r\n";
        itemText += textOfUtf8(lines[i]);
    }

    Console console(streams, options.quiet);
    CliHost host(console);
    MainWindowModel model;
    HttpClient http;
    Session session(model, host, http, clock);
    TickLoop loop(session);
    std::atomic<int> currentLine{0};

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
            console.progress(currentLine, session.job.lineCount, model.number(Control::progressBar),
                             session.tally.newFiles);
        }
    });

    startJob(session);
    if (!session.jobActive) {
        model.unsubscribe(listener);
        return 2;
    }
    // The line the tick is about to take; the end tick takes none.
    loop.run([&] { currentLine = std::min(session.job.cursor, session.job.lineCount); });
    session.threads.waitUntilIdle();
    model.unsubscribe(listener);
    console.endProgress();

    const int failed = session.tally.failedDownloads;
    console.summary("job folder: " + nativePath(session.lastJobFolder) +
                    "  new files: " + std::to_string(session.tally.newFiles) +
                    "  failed downloads: " + std::to_string(failed));
    return (failed > 0 || session.jobAborted) ? 1 : 0;
}

}  // namespace lansong::cli
