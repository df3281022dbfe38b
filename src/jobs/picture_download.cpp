// Fetching one picture into one file for every worker (see picture_download.h).
#include "jobs/picture_download.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "foundation/plain_names.h"
#include "jobs/failures.h"

namespace lansong {

bool downloadPicture(LineContext& line, const Text& address, const Text& path) {
    const DownloadResult result = line.io.download(address, path);
    if (!result.fetchFailure.none()) {
        failDownload(line, address, result.fetchFailure);
        return false;
    }
    if (!result.writeFailure.none()) {
        failWrite(line, path, result.writeFailure);
        return false;
    }
    ++line.tally.newFiles;
    return true;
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
    return controlsAsSpaces(name);
}

}  // namespace lansong
