#include "jobs/picture_download.h"

#include "foundation/files.h"
#include "foundation/http_fetch.h"

namespace lansong {

bool downloadPicture(Session& session, const Text& address, const Text& path) {
    const Bytes body = httpGet(address);
    if (body.empty() || !writeFile(path, body)) {
        countFailedPicture(session);
        return false;
    }
    ++session.tally.newFiles;
    return true;
}

void countFailedPicture(Session& session) {
    ++session.tally.failedDownloads;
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
