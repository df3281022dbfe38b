#include "package/package_import_worker.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "harvest/save_picture.h"
#include "jobs/job_loop.h"
#include "jobs/picture_download.h"
#include "shell/window_helpers.h"

namespace lansong {
namespace {

struct ImportRun {
    Session& session;
    int count = 0;  // pictures fetched from this package
};

// Fetches `address` into `folder` unless a file of its name is there. Only a picture that was
// written is logged and counted.
void importPicture(ImportRun& run, const Text& address, const Text& folder) {
    MainWindowModel& model = run.session.model;
    const Text name = fileNameOfAddress(address);
    if (!isUsableFileName(name)) {
        appendToBox(model, Control::downloadLogBox, address + "\r\n");
        countFailedPicture(run.session);
        return;
    }
    if (fileExists(folder + name)) return;
    if (!downloadPicture(run.session, address, folder + name)) return;
    appendToBox(model, Control::downloadLogBox, address + "\r\n");
    ++run.count;
    model.setText(Control::counterLabel, newDownloadsText(run.count));
}

// Each address follows `marker` (which starts with what separates it from the text before,
// then "http://") and ends before `end`, or with the text.
void importPictures(ImportRun& run, const Text& text, const Text& marker, const Text& end,
                    const Text& folder) {
    if (findText(text, marker) == -1) return;
    createFolder(folder);
    const TextList pieces = splitText(text, marker);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const int stop = findText(pieces[i], end);
        const Text rest = stop == -1 ? pieces[i] : leftText(pieces[i], stop - 1);
        importPicture(run, "http://" + rest, folder);
    }
}

}  // namespace

Text packageBaseName(const Text& path) {
    const Text withoutCsv = removeText(path, ".csv", false);
    const TextList pieces = splitText(replaceText(withoutCsv, "/", "\\"), "\\");
    return pieces.empty() ? Text() : pieces.back();
}

void packageImportWorker(Session& session) {
    MainWindowModel& model = session.model;
    model.setText(Control::startButton, GBK_TEXT("正在下载中……"));
    model.setText(Control::statusLabel, statusText(session, GBK_TEXT("）正在下载，请稍等……")));
    model.setNumber(Control::progressBar, 30);

    const Text& line = session.job.currentLine;
    const Text importFolder =
        jobFolderPath(session) + packageBaseName(line) + GBK_TEXT("CSV文件淘图\\");
    createFolder(importFolder);
    const Text text = textOfBytes(ucs2ToGbk(readFile(line)));

    ImportRun run{session};
    importPictures(run, text, "\"http://", "\"", importFolder + GBK_TEXT("宝贝详情\\"));
    model.setNumber(Control::progressBar, 60);
    importPictures(run, text, "|http://", ";", importFolder + GBK_TEXT("宝贝主图及属性图\\"));

    model.setNumber(Control::progressBar, 100);
    finishLine(session);
    model.setNumber(Control::progressBar, 0);
}

}  // namespace lansong
