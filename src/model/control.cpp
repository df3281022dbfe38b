// The names of the window's controls (see control.h).
#include "model/control.h"

namespace lansong {

const char* controlName(Control control) {
    static constexpr const char* kNames[kControlCount] = {
        "itemUrlBox",
        "mainImagesOption",
        "detailImagesOption",
        "otherImagesOption",
        "sortedSaveOption",
        "packageExportOption",
        "separatePackageChoice",
        "combinedPackageChoice",
        "stripLinksOption",
        "saveFolderBox",
        "browseButton",
        "openFolderButton",
        "cssUrlBox",
        "downloadLogBox",
        "startButton",
        "counterLabel",
        "siteLabel",
        "servicePicture",
        "tipsLabel",
        "progressBar",
        "statusLabel",
        "contactLabel",
        "serviceChatLink1",
        "serviceChatLink2",
        "shopFavouriteLink",
        "mainWindow",
    };
    return kNames[static_cast<std::size_t>(control)];
}

}  // namespace lansong
