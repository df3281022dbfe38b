// The queue of what the browser hands the window, each arrival a job of its own (see
// browser_intake.h).
#include "model/browser_intake.h"

#include "dispatch/start_refusal.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/private_files.h"
#include "model/browser_pages.h"
#include "model/initial_texts.h"

namespace lansong {
namespace {

bool isWebAddress(const std::string& line) {
    const bool web = line.rfind("http://", 0) == 0 || line.rfind("https://", 0) == 0;
    return web && line.find(' ') == std::string::npos;
}

// The arrival at the end of the box, on lines of its own; the placeholder makes way.
void showInBox(MainWindowModel& model, const TextList& lines) {
    Text text = model.text(Control::itemUrlBox);
    if (text == placeholderText()) text.clear();
    if (!text.empty() && (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0)) {
        text += "\r\n";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
    model.setText(Control::itemUrlBox, text);
}

Text notCollectedText() {
    return GBK_TEXT("浏览器发来的宝贝没有下载：请先选择要下载的是主图、细节图还是其他图片。");
}

}  // namespace

bool isBrowserLine(const std::string& line) {
    if (isWebAddress(line)) return true;
    return isBrowserPagePath(line) && fileExists(textOfNativePath(line));
}

BrowserIntake::BrowserIntake(MainWindowModel& model, WindowJobs& jobs,
                             MainThreadRunner onMainThread)
    : model_(model), jobs_(jobs), onMainThread_(std::move(onMainThread)) {
    jobs_.onLineDone([](const Text& line) {
        const std::string path = nativePath(line);
        if (isBrowserPagePath(path)) static_cast<void>(removePrivateFile(path));
    });
    jobs_.onIdle([this] { onMainThread_([this] { startNext(); }); });
}

IntakeAnswer BrowserIntake::take(const std::vector<std::string>& lines) {
    if (lines.empty()) return IntakeAnswer::badMessage;
    TextList arrival;
    for (const std::string& line : lines) {
        if (!isBrowserLine(line)) return IntakeAnswer::badLine;
        arrival.push_back(textOfUtf8(line));
    }
    if (startRefusal(optionsOfBoxes(model_), TextLines(arrival)) != StartRefusal::none) {
        model_.setText(Control::statusLabel, notCollectedText());
        return IntakeAnswer::noPictureKinds;
    }
    showInBox(model_, arrival);
    waiting_.push_back(std::move(arrival));
    if (waiting_.size() > 1) return IntakeAnswer::queued;
    if (startNext()) return IntakeAnswer::started;
    // Still waiting: a job runs, or a wall waits for the user's answer.
    return waiting_.empty() ? IntakeAnswer::notStarted : IntakeAnswer::queued;
}

bool BrowserIntake::startNext() {
    while (!waiting_.empty() && jobs_.mayStart()) {
        const TextList lines = std::move(waiting_.front());
        waiting_.pop_front();
        // The boxes may have changed while it waited.
        if (startRefusal(optionsOfBoxes(model_), TextLines(lines)) != StartRefusal::none) {
            model_.setText(Control::statusLabel, notCollectedText());
            continue;
        }
        // A job that can't start (its folder can't be made) said why; the next one tries.
        if (jobs_.startLines(lines)) return true;
    }
    return false;
}

}  // namespace lansong
