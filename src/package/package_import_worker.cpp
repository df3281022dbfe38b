// The worker of a data package line (see package_import_worker.h).
#include "package/package_import_worker.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "foundation/plain_names.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

struct ImportRun {
    LineContext& line;
    int count = 0;  // pictures fetched from this package
};

// Fetches `address` into `folder` unless a file of its name is there. Only a picture that was
// written is logged and counted.
void importPicture(ImportRun& run, const Text& address, const Text& folder) {
    JobReport& report = run.line.report;
    const Text name = fileNameOfAddress(address);
    if (!isUsableFileName(name)) {
        report.logged(address);
        failDownload(run.line, address, reasonOf(ReasonKind::unusableName));
        return;
    }
    if (run.line.io.fileExists(folder + name)) return;
    if (!downloadPicture(run.line, address, folder + name)) return;
    report.logged(address);
    ++run.count;
    report.counter(run.count);
}

// Each address follows `marker` (which starts with what separates it from the text before,
// then "http://") and ends before `end`, or with the text.
void importPictures(ImportRun& run, const Text& text, const Text& marker, const Text& end,
                    const Text& folder) {
    if (findText(text, marker) == -1) return;
    run.line.io.createFolder(folder);  // a folder that can't be made fails each picture's write
    const TextList pieces = splitText(text, marker);
    std::vector<Text> addresses;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int stop = findText(pieces[i], end);
        addresses.push_back("http://" + (stop == -1 ? pieces[i] : leftText(pieces[i], stop - 1)));
    }
    std::vector<PlannedDownload> planned;
    for (const Text& address : addresses) planned.push_back({address, fileNameOfAddress(address)});
    run.line.io.expect(certainDownloads(run.line.io, planned, folder, folder, Naming::fixed));
    for (const Text& address : addresses) importPicture(run, address, folder);
}

// Whether the text holds a line other than the header lines that Taobao Assistant's exports
// begin with: "version 1.00", then the English and the Chinese column names.
bool holdsRecord(const Text& text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == Text::npos) end = text.size();
        const Text lineText = text.substr(start, end - start);
        const bool headerLine = (start == 0 && lineText.rfind("version ", 0) == 0) ||
                                lineText.rfind("title,", 0) == 0 ||
                                lineText.rfind(GBK_TEXT("宝贝名称,"), 0) == 0;
        if (!headerLine && lineText.find_first_not_of(" \t\r") != Text::npos) return true;
        start = end + 1;
    }
    return false;
}

// The text of the package, or why there is none to import from, and what of it could not be
// read.
struct PackageText {
    Text text;
    Reason failure;
    Reason damage = {};
};

// The first few damaged lines, for the message that names them.
Reason damageOf(const std::vector<int>& lines) {
    if (lines.empty()) return Reason();
    constexpr std::size_t kNamed = 5;
    std::string named;
    for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
        named += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
    }
    if (lines.size() > kNamed) named += ", …";
    return Reason{ReasonKind::unreadableCharacters, static_cast<int>(lines.size()), named};
}

// A package file that is no regular file (a FIFO or device would hang the read) or larger than
// any package is not read.
PackageText readPackage(LineIo& io, const Text& path) {
    const FileContent file = io.readInputFile(path);
    if (file.failure != ReadFailure::None) return {Text(), reasonOf(file.failure)};
    if (file.bytes.empty()) return {Text(), reasonOf(ReasonKind::fileUnreadable)};
    // A character that can't be read is left out, not the rest of the file with it.
    Ucs2Reading reading = readUcs2AsGbk(file.bytes);
    if (reading.gbk.empty()) return {Text(), reasonOf(ReasonKind::notUcs2Package)};
    if (!holdsRecord(reading.gbk)) return {Text(), reasonOf(ReasonKind::packageWithoutRecords)};
    return {std::move(reading.gbk), Reason(), damageOf(reading.damagedLines)};
}

}  // namespace

Text packageBaseName(const Text& path) {
    const Text withoutCsv = removeText(path, ".csv", false);
    const TextList pieces = splitText(replaceText(withoutCsv, "/", "\\"), "\\");
    return pieces.empty() ? Text() : controlsAsSpaces(pieces.back());
}

void packageImportWorker(LineContext& line) {
    JobReport& report = line.report;
    report.busy(true);
    report.status(GBK_TEXT("）正在下载，请稍等……"));
    report.progress(30);

    const Text& packagePath = line.job.currentLine;
    // A package that gives nothing to import is a failed line and leaves no folder behind.
    const PackageText package = readPackage(line.io, packagePath);
    if (!package.failure.none()) {
        failLine(line,
                 GBK_TEXT("）数据包文件无法使用（") + chineseWords(package.failure) +
                     GBK_TEXT("），已跳过。"),
                 displayPath(packagePath), package.failure);
    } else {
        const Text importFolder =
            line.job.folder + packageBaseName(packagePath) + GBK_TEXT("CSV文件淘图\\");
        line.io.createFolder(importFolder);
        const Text& text = package.text;
        if (!package.damage.none()) failDownload(line, displayPath(packagePath), package.damage);
        ImportRun run{line};
        importPictures(run, text, "\"http://", "\"", importFolder + GBK_TEXT("宝贝详情\\"));
        report.progress(60);
        importPictures(run, text, "|http://", ";", importFolder + GBK_TEXT("宝贝主图及属性图\\"));
    }

    report.progress(100);
    report.progress(0);
}

}  // namespace lansong
