#include "model/menu_actions.h"

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/files.h"
#include "model/settings.h"

namespace lansong {

const Text& contextMenuTitle() {
    return GBK_TEXT("右键菜单");
}

const std::vector<MenuEntry>& contextMenuEntries() {
    static const std::vector<MenuEntry> entries = {
        {false, MenuCommand::openShop, GBK_TEXT("打开作者淘宝店")},
        {false, MenuCommand::favouriteShop, GBK_TEXT("收藏作者淘宝店")},
        {false, MenuCommand::favouriteServiceShop, GBK_TEXT("收藏客服淘宝店")},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::openSite, GBK_TEXT("打开官方网站")},
        {false, MenuCommand::downloadNewVersion, GBK_TEXT("下载新版本")},
        {false, MenuCommand::openPromotedProgram, GBK_TEXT(settings::promotedCaption)},
        {true, MenuCommand::openShop, Text()},
        {false, MenuCommand::showHelp, GBK_TEXT("使用帮助")},
        {false, MenuCommand::closeProgram, GBK_TEXT("关闭程序")},
    };
    return entries;
}

Text menuAddress(MenuCommand command) {
    switch (command) {
        case MenuCommand::openShop:
            return GBK_TEXT(settings::shopAddress);
        case MenuCommand::favouriteShop:
            return GBK_TEXT(settings::shopFavouriteAddress);
        case MenuCommand::favouriteServiceShop:
            return GBK_TEXT(settings::serviceShopFavouriteAddress);
        case MenuCommand::openSite:
            return GBK_TEXT(settings::siteAddress);
        case MenuCommand::downloadNewVersion:
            return GBK_TEXT(settings::downloadAddress);
        case MenuCommand::openPromotedProgram:
            return GBK_TEXT(settings::promotedAddress);
        case MenuCommand::showHelp:
        case MenuCommand::closeProgram:
            break;
    }
    return Text();
}

Text serviceChatAddressAt(int hour) {
    if (hour > 17 || hour < 9) return GBK_TEXT(settings::serviceChat2Address);
    return GBK_TEXT(settings::serviceChat1Address);
}

Text helpFilePath() {
    return windowsDirectory() + "lsjc7_help.html";
}

bool createFolderPath(const Text& path) {
    // Walks by characters: the second byte of a GBK character may be a backslash.
    for (std::size_t i = 0; i < path.size();) {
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
    // Opened even when it can't be written: the opener then says what is missing.
    if (!fileExists(path) && createFolderPath(windowsDirectory())) {
        static_cast<void>(writeFile(path, helpPage));
    }
    opener.shellOpen(path);
}

void MenuActions::run(MenuCommand command) {
    switch (command) {
        case MenuCommand::showHelp:
            showHelpFile(opener_, helpPage_);
            return;
        case MenuCommand::closeProgram:
            if (closeProgram_) closeProgram_();
            return;
        default:
            opener_.openAddress(menuAddress(command));
            return;
    }
}

void MenuActions::openServiceChat() {
    opener_.openAddress(serviceChatAddressAt(hourOf(clock_.now())));
}

}  // namespace lansong
