#include "package/package_import_worker.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/numbers.h"
#include "jobs/line_steps.h"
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
    MainWindowModel& model = run.line.model;
    const Text name = fileNameOfAddress(address);
    if (!isUsableFileName(name)) {
        logAddress(model, address);
        countFailedPicture(run.line.tally);
        return;
    }
    if (run.line.io.fileExists(folder + name)) return;
    if (!downloadPicture(run.line, address, folder + name)) return;
    logAddress(model, address);
    ++run.count;
    model.setText(Control::counterLabel, newDownloadsText(run.count));
}

// Each address follows `marker` (which starts with what separates it from the text before,
// then "http://") and ends before `end`, or with the text.
void importPictures(ImportRun& run, const Text& text, const Text& marker, const Text& end,
                    const Text& folder) {
    if (findText(text, marker) == -1) return;
    run.line.io.createFolder(folder);  // a folder that can't be made fails each picture's write
    const TextList pieces = splitText(text, marker);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int stop = findText(pieces[i], end);
        const Text rest = stop == -1 ? pieces[i] : leftText(pieces[i], stop - 1);
        importPicture(run, "http://" + rest, folder);
    }
}

// A package file that is no regular file (a FIFO or device would hang the read) or larger
// than any package is not read; the status line says so and it counts as a failure.
void refusedPackageFile(LineContext& line, const Text& path, ReadFailure failure) {
    Text why;
    if (failure == ReadFailure::TooLarge) {
        why = GBK_TEXT("》超过") + textOfInt(static_cast<int>(kMaxFileBytes >> 20)) +
              GBK_TEXT("MB，未读取！");
    } else if (failure == ReadFailure::NotARegularFile) {
        why = GBK_TEXT("》不是普通文件，未读取！");
    } else {
        return;
    }
    line.model.setText(Control::statusLabel,
                       statusText(line.job, GBK_TEXT("）数据包文件：《") + path + why));
    countFailedPicture(line.tally);
}

}  // namespace

Text packageBaseName(const Text& path) {
    const Text withoutCsv = removeText(path, ".csv", false);
    const TextList pieces = splitText(replaceText(withoutCsv, "/", "\\"), "\\");
    return pieces.empty() ? Text() : pieces.back();
}

void packageImportWorker(LineContext& line) {
    MainWindowModel& model = line.model;
    model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
    model.setText(Control::statusLabel, statusText(line.job, GBK_TEXT("）正在下载，请稍等……")));
    model.setNumber(Control::progressBar, 30);

    const Text& packagePath = line.job.currentLine;
    const Text importFolder =
        jobFolderPath(model, line.job) + packageBaseName(packagePath) + GBK_TEXT("CSV文件淘图\\");
    line.io.createFolder(importFolder);
    const FileContent file = line.io.readInputFile(packagePath);
    refusedPackageFile(line, packagePath, file.failure);
    const Text text = textOfBytes(ucs2ToGbk(file.bytes));

    ImportRun run{line};
    importPictures(run, text, "\"http://", "\"", importFolder + GBK_TEXT("宝贝详情\\"));
    model.setNumber(Control::progressBar, 60);
    importPictures(run, text, "|http://", ";", importFolder + GBK_TEXT("宝贝主图及属性图\\"));

    model.setNumber(Control::progressBar, 100);
    model.setNumber(Control::progressBar, 0);
    finishLine(line.job, model);
}

}  // namespace lansong
