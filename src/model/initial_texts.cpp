// The window's texts at its start (see initial_texts.h).
#include "model/initial_texts.h"

#include "foundation/edge_encoding.h"
#include "model/settings.h"

namespace lansong {

// The focus rules compare the box with exactly this text to decide whether to empty it, and write
// it back when the box is left empty. Typing the same text by hand therefore counts as the
// placeholder too.
const Text& placeholderText() {
    return GBK_TEXT("复制淘宝、天猫、阿里的商品连接地址粘贴到此文本框里，每行一个。");
}

const Text& openInBrowserCaption() {
    return GBK_TEXT("在浏览器中打开");
}

const Text& goOnCaption() {
    return GBK_TEXT("继续");
}

const Text& stopCaption() {
    return GBK_TEXT("停止");
}

const Text& startCaption() {
    return GBK_TEXT("立即下载");
}

const Text& idleCounterText() {
    return GBK_TEXT(settings::contactLine);
}

const Text& welcomeStatusText() {
    return GBK_TEXT("欢迎使用《岚松采集器》，快速打造您的网络商城！");
}

const Text& tipsText() {
    return GBK_TEXT(
        "您知道吗？\r\n\r\n"
        "　　1、可以复制淘宝、天猫、阿里的商品描述地址，或图片地址，或淘宝加密的图片地址。\r\n\r\n"
        "　　2、导出的CSV数据包，需要用淘宝助理导入然后上传到自已的店铺中，部分属性上传时需手动修改"
        "。\r\n\r\n"
        "　　3、可以将含有每行一个网址的TXT文档直接拖进来。\r\n\r\n"
        "　　4、可以把包含淘宝助理导出的外部链接的CSV数据包直接拖进来下载图片到本地。");
}

std::vector<std::pair<Control, Text>> initialTexts() {
    return {
        {Control::itemUrlBox, placeholderText()},
        {Control::mainImagesOption, GBK_TEXT("下载主图")},
        {Control::detailImagesOption, GBK_TEXT("下载细节图")},
        {Control::otherImagesOption, GBK_TEXT("下载其他图")},
        {Control::sortedSaveOption, GBK_TEXT("智能分类保存")},
        {Control::packageExportOption, GBK_TEXT("导出CSV数据包")},
        {Control::separatePackageChoice, GBK_TEXT("独立包")},
        {Control::combinedPackageChoice, GBK_TEXT("复合包")},
        {Control::stripLinksOption, GBK_TEXT("自动删除超链接")},
        {Control::browseButton, GBK_TEXT("浏览")},
        {Control::openFolderButton, GBK_TEXT("打开文件夹")},
        {Control::startButton, startCaption()},
        {Control::counterLabel, idleCounterText()},
        {Control::siteLabel, GBK_TEXT(settings::siteName)},
        {Control::tipsLabel, tipsText()},
        {Control::statusLabel, welcomeStatusText()},
        {Control::contactLabel, GBK_TEXT(settings::userGroupLine)},
        {Control::serviceChatLink1, GBK_TEXT(settings::serviceChat1Caption)},
        {Control::serviceChatLink2, GBK_TEXT(settings::serviceChat2Caption)},
        {Control::shopFavouriteLink, GBK_TEXT(settings::shopFavouriteCaption)},
        {Control::mainWindow, GBK_TEXT(settings::applicationTitle)},
    };
}

}  // namespace lansong
