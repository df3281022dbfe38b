#include "jobs/picture_download.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "jobs/failures.h"
#include "model/window_helpers.h"

namespace lansong {

bool downloadPicture(LineContext& line, const Text& address, const Text& path) {
    const DownloadResult result = line.io.download(address, path);
    if (!result.fetchFailure.empty()) {
        failDownload(line, address, result.fetchFailure);
        return false;
    }
    if (!result.writeFailure.empty()) {
        failWrite(line, path, result.writeFailure);
        return false;
    }
    ++line.tally.newFiles;
    return true;
}

void logAddress(MainWindowModel& model, const Text& address) {
    appendToBox(model, Control::downloadLogBox, address + "\r\n");
}

Text newDownloadsText(int count) {
    return GBK_TEXT("新下载：") + textOfInt(count) + GBK_TEXT("个文件");
}

bool isUsableFileName(const Text& name) {
    return !name.empty() && name != "." && name != "..";
}

Text lastSegment(const Text& address) {
    const TextList pieces = splitText(address, "/");
    return pieces.empty() ? Text() : pieces.back();
}

Text fileNameOfAddress(const Text& address) {
    Text name = lastSegment(address);
    for (int at = findText(name, "\\"); at != -1; at = findText(name, "\\")) {
        name = midText(name, at + 1, textLength(name));
    }
    return name;
}

}  // namespace lansong
