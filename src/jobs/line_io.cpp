#include "jobs/line_io.h"

#include "foundation/files.h"
#include "foundation/http_client.h"

namespace lansong {

Bytes FoundationIo::fetch(const Text& address) {
    return httpGet(http_, address);
}

bool FoundationIo::fileExists(const Text& path) {
    return lansong::fileExists(path);
}

bool FoundationIo::createFolder(const Text& path) {
    return ensureFolder(path);
}

Bytes FoundationIo::readFile(const Text& path) {
    return lansong::readFile(path);
}

bool FoundationIo::writeFile(const Text& path, const Bytes& content) {
    return lansong::writeFile(path, content);
}

bool FoundationIo::holdsFiles(const Text& folder) {
    return folderHoldsFiles(folder);
}

}  // namespace lansong
