// The named controls of the main window and the properties the logic reads and writes.
#pragma once

#include <cstddef>

namespace lansong {

enum class Control {
    itemUrlBox,
    mainImagesOption,
    detailImagesOption,
    otherImagesOption,
    sortedSaveOption,
    packageExportOption,
    separatePackageChoice,
    combinedPackageChoice,
    stripLinksOption,
    saveFolderBox,
    browseButton,
    openFolderButton,
    cssUrlBox,
    downloadLogBox,
    startButton,
    counterLabel,
    siteLabel,
    servicePicture,
    tipsLabel,
    progressBar,
    statusLabel,
    contactLabel,
    serviceChatLink1,
    serviceChatLink2,
    shopFavouriteLink,
    // The window itself: its caption (text), and the share of the job's lines done (number, 0
    // to 100), which a desktop shows outside the window.
    mainWindow,
};

inline constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::mainWindow) + 1;

// text: an edit box's or label's text, a button's or check box's caption.
// checked: a check box's state, or whether a radio button is selected.
// number: the progress bar's position.
enum class Property { text, checked, enabled, number };

const char* controlName(Control control);

}  // namespace lansong
