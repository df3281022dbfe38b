#include "jobs/line_steps.h"

#include "foundation/edge_encoding.h"

namespace lansong {

Text statusText(const DownloadJob& job, const Text& message) {
    return GBK_TEXT("（") + job.progressTag + message;
}

bool endsInBackslash(const Text& text) {
    bool last = false;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        last = text[at] == '\\';
    }
    return last;
}

Text jobFolderPath(const MainWindowModel& model, const DownloadJob& job) {
    Text folder = model.text(Control::saveFolderBox);
    if (!endsInBackslash(folder)) folder += "\\";
    return folder + job.jobFolderName + "\\";
}

void finishLine(DownloadJob& job, MainWindowModel& model) {
    ++job.cursor;
    model.setNumber(Control::dispatchTimer, 1);
}

}  // namespace lansong
