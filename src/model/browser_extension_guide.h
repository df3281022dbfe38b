// What the menu entry 安装浏览器扩展… tells: how to install the browser extension that ships
// with the program in each browser found here (every one, when none is found), with the folder
// the Chromium family loads and the .xpi Firefox installs.
#pragma once

#include <string>
#include <vector>

#include "foundation/browser_cookies/browser_choice.h"
#include "foundation/text.h"

namespace lansong {

struct ExtensionGuide {
    Text message;
    // What the view puts on the clipboard: the folder when a Chromium-family browser is named,
    // else the .xpi.
    Text pathToPaste;
};

// The menu entry's caption.
const Text& browserExtensionMenuCaption();

// The browsers whose profiles are here, in the order of the guide.
std::vector<Browser> browsersFound();

// The guide for the files in `shippedFolder` (native, shippedFilesFolder()) and the browsers.
ExtensionGuide browserExtensionGuide(const std::string& shippedFolder,
                                     const std::vector<Browser>& browsers);

}  // namespace lansong
