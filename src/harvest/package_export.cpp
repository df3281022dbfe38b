// The item page's data package steps (see package_export.h): folder, record, pictures, file.
#include "harvest/package_export.h"

#include "foundation/edge_encoding.h"
#include "harvest/description_file_urls.h"
#include "harvest/item_plan.h"
#include "jobs/download_plan.h"
#include "jobs/failures.h"
#include "jobs/picture_download.h"
#include "package/csv_record.h"
#include "package/hyperlink_removal.h"
#include "package/item_record.h"
#include "package/package_file.h"
#include "package/package_pictures.h"

namespace lansong {

void choosePackageFolder(LineContext& line, ItemPageState& state) {
    const JobOptions& options = line.options();
    // A folder that can't be made shows as the failed writes of what goes into it.
    if (options.combinedPackage()) {
        state.packageFolder = state.jobFolder + combinedPackageFolderName();
        line.io.createFolder(state.packageFolder);
    } else if (options.separatePackages()) {
        // The package folder's path lies inside the item folder, so the item folder is made first.
        if (state.sortedSaving()) line.io.createFolder(state.itemFolder);
        state.packageFolder = state.itemFolder + separatePackageFolderName();
        line.io.createFolder(state.packageFolder);
    } else {
        state.packageFolder = state.jobFolder;
    }
}

std::vector<PlannedDownload> plannedPackagePictures(const RecordFields& fields) {
    std::vector<PlannedDownload> planned;
    PictureColumns columns;
    const StorePackagePicture note = [&planned](const Text& address, const Text& name) {
        planned.push_back({address, name + ".tbi"});
    };
    if (fields.listsProperties) {
        for (const RecordPicture& picture : fields.propertyPictures)
            addPropertyPicture(picture, columns, note);
    }
    for (std::size_t i = 0; i < fields.mainPictures.size(); ++i)
        addMainPicture(fields.mainPictures[i], static_cast<int>(i), columns, note);
    return planned;
}

void exportItemPackage(LineContext& line, ItemPageState& state, CombinedPackage& combinedPackage) {
    const RecordFields& fields = state.page.record;
    if (!line.options().package || !fields.exports) return;
    line.report.status(GBK_TEXT("）正在导出CSV数据包中……"));
    if (!fields.exportsForAddress) return;

    ItemRecordHooks hooks;
    hooks.showStatus = [&line](const Text& message) { line.report.status(message); };
    hooks.takeDescription = [&line, &state]() {
        // The offline description's pictures are relative to its folder; the package's are not.
        if (state.sortedSaving()) {
            state.descriptionText =
                descriptionWithFileUrls(state.descriptionText, state.descFolder);
        }
        if (line.options().stripLinks) {
            line.report.status(GBK_TEXT("）正在删除CSV数据包中的超链接，很快就可以完成了。"));
            state.descriptionText = stripHyperlinks(state.descriptionText);
        }
        return state.descriptionText;
    };
    hooks.fetch = [&line](const Text& address) {
        FetchResult fetched = fetchReporting(line, address);
        return FetchedScript(std::move(fetched.body), std::move(fetched.contentType));
    };
    hooks.storePicture = [&line, &state](const Text& address, const Text& name) {
        storePackagePicture(line, state, address, name);
    };
    hooks.now = [&line] { return line.clock.now(); };

    if (!planHandedOver(state, ItemSection::package)) {
        line.io.expect(certainDownloads(line.io, plannedPackagePictures(fields),
                                        state.packageFolder, state.packageFolder, Naming::fixed));
    }
    writePackageFile(line, state, csvRecord(buildItemRecord(fields, state.itemId, hooks)),
                     combinedPackage);
}

void storePackagePicture(LineContext& line, ItemPageState& state, const Text& address,
                         const Text& name) {
    const Text path = state.packageFolder + name + ".tbi";
    if (line.io.fileExists(path)) return;
    if (!downloadPicture(line, address, path)) return;
    ++state.newDownloadCount;
    line.report.counter(state.newDownloadCount);
}

void writePackageFile(LineContext& line, const ItemPageState& state, const Text& record,
                      CombinedPackage& combinedPackage) {
    if (line.options().separatePackages()) {
        // The separate package file goes into the item folder itself, beside the folder that holds
        // its pictures.
        const Text path = state.itemFolder + separatePackageFileName();
        const WriteResult written = line.io.writeFile(path, packageFileContent(record));
        if (!written.succeeded()) failWrite(line, path, written.failure);
        return;
    }
    const Text path = line.job.folder + combinedPackageFileName();
    const WriteResult written = combinedPackage.add(line.io, record, path);
    if (!written.succeeded()) failWrite(line, path, written.failure);
}

}  // namespace lansong
