#include "jobs/line_io.h"

#include "foundation/http_client.h"

namespace lansong {

Bytes FoundationIo::fetch(const Text& address) {
    return httpGet(http_, address);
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

bool FoundationIo::writeFile(const Text& path, const Bytes& content) {
    return files_.writeFile(path, {&content});
}

}  // namespace lansong
