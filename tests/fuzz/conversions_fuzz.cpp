// The UCS-2, UTF-16 and UTF-8 conversions, and the package import on what they give: no fault,
// Text without zero bytes, ASCII unchanged, and every picture the import writes goes below its
// own folder under a name that is a name (no separator, not "." or "..").
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/native_path.h"
#include "fuzz_support.h"
#include "jobs/download_job.h"
#include "jobs/job_report.h"
#include "jobs/line_context.h"
#include "jobs/line_io.h"
#include "package/package_import_worker.h"

namespace {

using lansong::Bytes;
using lansong::Text;

// The package file is the input; every fetch gives a small body; nothing exists; every write
// is kept by path.
class MemoryIo final : public lansong::LineIo {
public:
    explicit MemoryIo(Bytes package) : package_(std::move(package)) {}

    lansong::FetchResult fetch(const Text&) override { return {Bytes(1, 'x'), {}}; }
    bool fileExists(const Text&) override { return false; }
    bool createFolder(const Text&) override { return true; }
    Bytes readFile(const Text&) override { return Bytes(); }
    lansong::FileContent readInputFile(const Text&) override { return {package_, {}}; }
    bool holdsFiles(const Text&) override { return false; }
    lansong::WriteResult writeFile(const Text& path, const Bytes&) override {
        written.push_back(path);
        return {};
    }

    std::vector<Text> written;

private:
    Bytes package_;
};

bool isAscii(const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
        if (b == 0 || b >= 0x80) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const Bytes input(data, data + size);

    const Text fromUtf8 = utf8ToGbk(input);
    const Text fromUtf16 = utf16ToGbk(input);
    const Bytes fromUcs2 = ucs2ToGbk(input);
    FUZZ_CHECK(fromUtf8.find('\0') == Text::npos);
    FUZZ_CHECK(fromUtf16.find('\0') == Text::npos);
    if (isAscii(input)) FUZZ_CHECK(fromUtf8 == Text(input.begin(), input.end()));
    if (!fromUcs2.empty()) FUZZ_CHECK(fromUcs2.size() <= input.size());

    JobReport report;
    report.beginLine(1, 1);
    MemoryIo io(input);
    const SystemClock clock;
    DownloadJob job;
    job.lines = {"/in/p.csv"};
    job.lineCount = 1;
    job.cursor = 1;
    job.currentLine = "/in/p.csv";
    job.jobFolderName = "job";
    job.folder = "/save\\job\\";
    JobTally tally;
    LineContext line{report, job, tally, io, clock};

    packageImportWorker(line);

    const Text folder = "/save\\job\\p" + GBK_TEXT("CSV文件淘图\\");
    for (const Text& path : io.written) {
        FUZZ_CHECK(path.compare(0, folder.size(), folder) == 0);
        const Text rest = path.substr(folder.size());
        const int separator = findText(rest, "\\");
        FUZZ_CHECK(separator != -1);
        // findText is 1-based: the name starts right after the folder's backslash.
        const Text name = rest.substr(static_cast<std::size_t>(separator));
        FUZZ_CHECK(!name.empty() && findText(name, "\\") == -1);
        const std::string native = nativePath(name);
        FUZZ_CHECK(native.find('/') == std::string::npos && native != "." && native != "..");
    }
    return 0;
}
