// The menu's entries and the window's clicks outside a job (see menu_actions.h).
#include "model/menu_actions.h"

#include "model/browser_extension_guide.h"
#include "model/browser_login_setting.h"

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "model/desktop_settings.h"
#include "model/job_settings.h"
#include "model/settings.h"

namespace lansong {

namespace {

// The entries that open one of the maker's pages, left out when it has no address.
bool opensPage(MenuCommand command) {
    switch (command) {
        case MenuCommand::openShop:
        case MenuCommand::favouriteShop:
        case MenuCommand::favouriteServiceShop:
        case MenuCommand::openSite:
        case MenuCommand::downloadNewVersion:
        case MenuCommand::openPromotedProgram:
            return true;
        default:
            return false;
    }
}

}  // namespace

const Text& contextMenuTitle() {
    return GBK_TEXT("右键菜单");
}

std::vector<MenuEntry> contextMenuEntries(const MakerAddresses& addresses) {
    static const std::vector<MenuEntry> all = {
        {false, MenuCommand::openShop, GBK_TEXT("打开作者淘宝店")},
        {false, MenuCommand::favouriteShop, GBK_TEXT("收藏作者淘宝店")},
        {false, MenuCommand::favouriteServiceShop, GBK_TEXT("收藏客服淘宝店")},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::openSite, GBK_TEXT("打开官方网站")},
        {false, MenuCommand::downloadNewVersion, GBK_TEXT("下载新版本")},
        {false, MenuCommand::openPromotedProgram, GBK_TEXT(settings::promotedCaption)},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::continueUnfinishedJob, GBK_TEXT("继续未完成的任务…")},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::chooseBrowserLogin, browserLoginMenuCaption()},
        {false, MenuCommand::chooseVideo, videoMenuCaption()},
        {false, MenuCommand::chooseAtWall, atWallMenuCaption()},
        {false, MenuCommand::chooseUserAgent, userAgentMenuCaption()},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::installBrowserExtension, browserExtensionMenuCaption()},
        {false, MenuCommand::showHelp, GBK_TEXT("使用帮助")},
        {false, MenuCommand::closeProgram, GBK_TEXT("关闭程序")},
    };
    std::vector<MenuEntry> entries;
    for (const MenuEntry& entry : all) {
        if (entry.separator) {
            if (!entries.empty() && !entries.back().separator) entries.push_back(entry);
            continue;
        }
        if (menuAddress(entry.command, addresses).empty() && opensPage(entry.command)) continue;
        entries.push_back(entry);
    }
    // The last entries are never separators, so none is left at the end.
    return entries;
}

Text menuAddress(MenuCommand command, const MakerAddresses& addresses) {
    switch (command) {
        case MenuCommand::openShop:
            return addresses.shop;
        case MenuCommand::favouriteShop:
            return addresses.shopFavourite;
        case MenuCommand::favouriteServiceShop:
            return addresses.serviceShopFavourite;
        case MenuCommand::openSite:
            return addresses.site;
        case MenuCommand::downloadNewVersion:
            return addresses.download;
        case MenuCommand::openPromotedProgram:
            return addresses.promoted;
        default:
            break;
    }
    return Text();
}

Text serviceChatAddressAt(int hour, const MakerAddresses& addresses) {
    // Hour 17 still gives the first chat, 18 and 8 the second. Neither stands in for the other:
    // the result is empty when the hour's own address is.
    if (hour > 17 || hour < 9) return addresses.serviceChat2;
    return addresses.serviceChat1;
}

Text helpFilePath() {
    return windowsDirectory() + "lsjc7_help.html";
}

bool createFolderPath(const Text& path) {
    // Walks by characters: the second byte of a GBK character may be a backslash.
    for (std::size_t i = 0; i < path.size();) {
        // For "/a/b" the loop creates "/a" at the second slash and leaves "/a/b" to the call after
        // it. The i > 0 test keeps a leading slash from asking for a folder with an empty name.
        const auto byte = static_cast<unsigned char>(path[i]);
        // A level that exists already is the common case; the last test says whether all did.
        if (i > 0 && (byte == '\\' || byte == '/'))
            static_cast<void>(createFolder(path.substr(0, i)));
        i += characterLength(path, i);
    }
    static_cast<void>(createFolder(path));
    Text folder = path;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return fileExists(folder);
}

void showHelpFile(Opener& opener, const Bytes& helpPage) {
    const Text path = helpFilePath();
    // Loaded whole and saved whole below, so the other settings survive the new version mark.
    DesktopSettings remembered = loadDesktopSettings();
    const bool current = fileExists(path) && remembered.helpPageVersion == settings::version;
    // Opened even when it can't be written: the opener then says what is missing.
    if (!current && createFolderPath(windowsDirectory()) && writeFile(path, helpPage)) {
        // Marked only after the page was written; a failed write is therefore tried again the next
        // time help is opened.
        remembered.helpPageVersion = settings::version;
        static_cast<void>(saveDesktopSettings(remembered));
    }
    opener.shellOpen(path);
}

// `opener` and `clock` are held by reference and must outlive this object. The entries are built
// from the member addresses_, since the parameter has been moved from by then; this relies on
// addresses_ being declared before menuEntries_.
MenuActions::MenuActions(Opener& opener, const Clock& clock, Bytes helpPage,
                         std::function<void()> closeProgram, MakerAddresses addresses)
    : opener_(opener),
      clock_(clock),
      helpPage_(std::move(helpPage)),
      closeProgram_(std::move(closeProgram)),
      addresses_(std::move(addresses)),
      menuEntries_(contextMenuEntries(addresses_)) {}

// One address is enough, although a click in the hours of an empty one opens nothing.
bool MenuActions::servicePictureClickable() const {
    return !addresses_.serviceChat1.empty() || !addresses_.serviceChat2.empty();
}

void MenuActions::run(MenuCommand command) {
    switch (command) {
        case MenuCommand::showHelp:
            showHelpFile(opener_, helpPage_);
            return;
        case MenuCommand::closeProgram:
            if (closeProgram_) closeProgram_();
            return;
        case MenuCommand::chooseBrowserLogin:
            chooseBrowserLogin();
            return;
        case MenuCommand::chooseVideo:
            lansong::chooseVideo(pick_, tell_);
            return;
        case MenuCommand::chooseAtWall:
            lansong::chooseAtWall(pick_, tell_);
            return;
        case MenuCommand::chooseUserAgent:
            lansong::chooseUserAgent(pick_, ask_, tell_);
            return;
        case MenuCommand::continueUnfinishedJob:
            if (continueJob_) continueJob_();
            return;
        case MenuCommand::installBrowserExtension:
            if (showExtensionGuide_) showExtensionGuide_();
            return;
        default:
            if (const Text address = menuAddress(command, addresses_); !address.empty()) {
                opener_.openAddress(address);
            }
            return;
    }
}

void MenuActions::openServiceChat() {
    // The hour is read at the click, so a window left open from 17:59 to 18:00 changes to the
    // other chat.
    const Text address = serviceChatAddressAt(hourOf(clock_.now()), addresses_);
    if (!address.empty()) opener_.openAddress(address);
}

// The browser whose login the jobs use: 不使用 or one of the browsers, kept in the settings.
void MenuActions::chooseBrowserLogin() {
    if (!pick_) return;
    const std::vector<BrowserLoginOffer> offers = browserLoginOffers();
    const std::optional<BrowserChoice> saved = savedBrowserLogin();
    std::vector<Text> captions;
    std::size_t current = 0;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        captions.push_back(offers[i].caption);
        if (saved && offers[i].choice == browserName(saved->browser)) current = i;
    }
    const std::optional<std::size_t> picked =
        pick_(browserLoginMenuCaption(), GBK_TEXT("用哪个浏览器里已登录的淘宝账号下载："), captions,
              current);
    if (!picked || *picked >= offers.size()) return;
    static_cast<void>(saveBrowserLogin(offers[*picked].choice));
}

}  // namespace lansong
