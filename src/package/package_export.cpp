/*
 * Connects the record builder to the window and the item page's state. choosePackageFolder settles
 * where the package goes; exportItemPackage passes the page text, address and item id to
 * buildItemRecord, lets it reach the window and network through hooks, and gives the CSV text to
 * writePackageFile.
 */
#include "package/package_export.h"

#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "foundation/http_fetch.h"
#include "jobs/job_loop.h"
#include "package/csv_record.h"
#include "package/hyperlink_removal.h"
#include "package/item_record.h"
#include "package/package_file.h"
#include "package/package_pictures.h"

namespace lansong {

void choosePackageFolder(Session& session, ItemPageState& state) {
    const MainWindowModel& model = session.model;
    const bool exporting = model.checked(Control::packageExportOption);
    if (exporting && model.checked(Control::combinedPackageChoice)) {
        state.packageFolder = state.jobFolder + combinedPackageFolderName();
        createFolder(state.packageFolder);
    } else if (exporting && model.checked(Control::separatePackageChoice)) {
        // The package folder lies inside the item folder, so with sorted saving the parent is
        // created first.
        if (state.sortedSaving()) createFolder(state.itemFolder);
        state.packageFolder = state.itemFolder + separatePackageFolderName();
        createFolder(state.packageFolder);
    } else {
        // Also reached when the export option is on but neither package choice is checked, so
        // packageFolder is set on every path.
        state.packageFolder = state.jobFolder;
    }
}

void exportItemPackage(Session& session, ItemPageState& state) {
    MainWindowModel& model = session.model;
    if (!model.checked(Control::packageExportOption) || !exportsRecord(state.pageText)) return;
    model.setText(Control::statusLabel, statusText(session, GBK_TEXT("）正在导出CSV数据包中……")));
    // Tested after the message, so an address that isn't exportable changes the status label but
    // writes no file.
    if (!isExportableAddress(session.job.currentLine)) return;

    ItemRecordHooks hooks;
    hooks.showStatus = [&session](const Text& message) {
        session.model.setText(Control::statusLabel, statusText(session, message));
    };
    // Runs when the builder asks for it, so the option and the box are read at that moment, not
    // while the hooks are set up.
    hooks.takeDescription = [&session]() {
        MainWindowModel& window = session.model;
        if (window.checked(Control::stripLinksOption)) {
            window.setText(Control::statusLabel,
                           statusText(session, GBK_TEXT("）正在删除CSV数据包中的超链接，很快就"
                                                        "可以完成了。")));
            stripHyperlinks(window);
        }
        return window.text(Control::scratchBox);
    };
    hooks.fetch = [](const Text& address) { return httpGet(address); };
    hooks.storePicture = [&session, &state](const Text& address, const Text& name) {
        storePackagePicture(session, state, address, name);
    };

    // Holds references, not copies: the page text, current line and item id must stay unchanged
    // until the record is built, also while hooks run.
    const ItemRecordInput input{state.pageText, session.job.currentLine, state.itemId};
    writePackageFile(session, state, csvRecord(buildItemRecord(input, hooks)));
}

}  // namespace lansong
