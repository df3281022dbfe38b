// The text of the browser extension's guide (see browser_extension_guide.h).
#include "model/browser_extension_guide.h"

#include "foundation/browser_cookies/browser_places.h"
#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/user_folders.h"

namespace lansong {
namespace {

bool isFolder(const std::string& path) {
    return !path.empty() && folderExists(textOfNativePath(path));
}

}  // namespace

const Text& browserExtensionMenuCaption() {
    return GBK_TEXT("安装浏览器扩展…");
}

std::vector<Browser> browsersFound() {
    std::vector<Browser> found;
    for (const Browser browser : {Browser::chrome, Browser::edge, Browser::chromium}) {
        for (const std::string& folder : chromiumUserDataFolders(browser)) {
            if (isFolder(folder)) {
                found.push_back(browser);
                break;
            }
        }
    }
    for (const std::string& folder : firefoxFolders()) {
        if (isFolder(folder)) {
            found.push_back(Browser::firefox);
            break;
        }
    }
    return found;
}

namespace {

// How one browser takes the extension; empty for a browser the host is not registered with.
std::string howFor(Browser browser, const std::string& folder, const std::string& xpi) {
    switch (browser) {
        case Browser::chrome:
        case Browser::chromium:
            return std::string(browser == Browser::chrome ? "Chrome" : "Chromium") +
                   "：在地址栏打开 chrome://extensions ，打开右上角的“开发者模式”，点“加载已解压"
                   "的扩展程序”，选择文件夹\r\n    " +
                   folder + "\r\n";
        case Browser::edge:
            return "Edge：在地址栏打开 edge://extensions ，打开“开发人员模式”，点“加载解压缩的"
                   "扩展”，选择文件夹\r\n    " +
                   folder + "\r\n";
        case Browser::firefox:
            return "Firefox：在地址栏打开 about:debugging#/runtime/this-firefox ，点“临时载入附加"
                   "组件…”，选择\r\n    " +
                   xpi +
                   "\r\n（这样载入的扩展在 Firefox 关闭后失效。Firefox ESR 和开发者版可在 "
                   "about:config 中把 xpinstall.signatures.required 设为 false，再在 "
                   "about:addons 的齿轮菜单中点“从文件安装附加组件…”长期安装。）\r\n";
        default:
            return {};
    }
}

}  // namespace

ExtensionGuide browserExtensionGuide(const std::string& shippedFolder,
                                     const std::vector<Browser>& browsers) {
    const std::vector<Browser> named =
        browsers.empty() ? std::vector<Browser>{Browser::chrome, Browser::edge, Browser::chromium,
                                                Browser::firefox}
                         : browsers;
    const std::string folder = joinedPath(shippedFolder, "browser-extension");
    const std::string xpi = joinedPath(shippedFolder, "lansong-browser-extension.xpi");
    bool chromiumFamily = false;
    std::string text =
        "浏览器扩展把浏览器里打开的淘宝、天猫、1688宝贝页交给岚松采集器下载，只交给这台电脑上"
        "的岚松采集器，不发往别处。\r\n";
    for (const Browser browser : named) {
        const std::string how = howFor(browser, folder, xpi);
        if (how.empty()) continue;
        text += "\r\n" + how;
        chromiumFamily = chromiumFamily || browser != Browser::firefox;
    }
    text += "\r\n";
    text +=
        chromiumFamily ? "文件夹的路径已复制，可以直接粘贴。" : "文件的路径已复制，可以直接粘贴。";
    text += "装好后，在扩展的选项中可以打开“采集模式”：打开的每个宝贝页都会自动交给岚松采集器。";
    return ExtensionGuide{textOfUtf8(text), textOfUtf8(chromiumFamily ? folder : xpi)};
}

}  // namespace lansong
