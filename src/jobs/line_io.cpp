#include "jobs/line_io.h"

#include "foundation/http_client.h"
#include "jobs/failures.h"
#include "jobs/line_steps.h"
#include "model/main_window_model.h"

namespace lansong {

FetchResult FoundationIo::fetch(const Text& address) {
    FetchOptions options = http_.fetchOptions();
    Text shownBefore;
    bool retried = false;
    options.onRetry = [&](const RetryNotice& notice) {
        if (!retried) shownBefore = model_.text(Control::statusLabel);
        retried = true;
        model_.setText(Control::statusLabel, statusText(job_, retryMessage(notice)));
    };
    HttpResponse response = http_.fetch(address, options);
    if (retried) model_.setText(Control::statusLabel, shownBefore);

    FetchResult result;
    if (response.succeeded() && !response.body.empty()) {
        result.body = std::move(response.body);
    } else {
        result.failure = fetchFailureText(response);
    }
    return result;
}

bool FoundationIo::fileExists(const Text& path) {
    return files_.fileExists(path);
}

bool FoundationIo::createFolder(const Text& path) {
    return files_.ensureFolder(path);
}

Bytes FoundationIo::readFile(const Text& path) {
    return files_.readFile(path).bytes;
}

FileContent FoundationIo::readInputFile(const Text& path) {
    return readUserFile(path);
}

WriteResult FoundationIo::writeFile(const Text& path, const Bytes& content) {
    return WriteResult{writeFailureText(files_.writeFileWithReason(path, {&content}))};
}

}  // namespace lansong
