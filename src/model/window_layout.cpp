// The window's layout tables, captions, fonts and colours (see window_layout.h).
#include "model/window_layout.h"

#include "foundation/edge_encoding.h"

namespace lansong {

// The numbers are x, y, width and height. The order of rows matters where controls overlap: the
// package check box spans 468 to 584 and the separate choice starts at 576, so the radio button
// must come later to lie on top in those 8 pixels.
const std::vector<ControlPlace>& controlPlaces() {
    using K = ControlKind;
    static const std::vector<ControlPlace> places = {
        {Control::itemUrlBox, K::itemBox, 72, 3, 816, 309},
        {Control::mainImagesOption, K::checkBox, 16, 325, 88, 24},
        {Control::detailImagesOption, K::checkBox, 111, 325, 98, 24},
        {Control::otherImagesOption, K::checkBox, 220, 325, 116, 24},
        {Control::sortedSaveOption, K::checkBox, 343, 325, 113, 24},
        {Control::packageExportOption, K::checkBox, 468, 325, 116, 24},
        {Control::separatePackageChoice, K::radioButton, 576, 325, 80, 24},
        {Control::combinedPackageChoice, K::radioButton, 648, 329, 72, 16},
        {Control::stripLinksOption, K::checkBox, 727, 325, 128, 24},
        {Control::saveFolderBox, K::lineBox, 72, 358, 512, 24},
        {Control::browseButton, K::button, 592, 358, 56, 24},
        {Control::openFolderButton, K::button, 656, 358, 72, 24},
        {Control::cssUrlBox, K::logBox, 72, 388, 656, 58},
        {Control::downloadLogBox, K::logBox, 72, 453, 488, 120},
        {Control::startButton, K::button, 579, 479, 145, 40},
        {Control::siteLabel, K::label, 584, 449, 144, 24},
        {Control::counterLabel, K::clickLabel, 565, 533, 168, 49},
        {Control::servicePicture, K::picture, 736, 358, 320, 233},
        {Control::tipsLabel, K::clickLabel, 904, 12, 147, 278},
        {Control::progressBar, K::progressBar, 16, 582, 704, 9},
        {Control::statusLabel, K::label, 16, 599, 456, 16},
        {Control::contactLabel, K::clickLabel, 481, 599, 167, 16},
        {Control::serviceChatLink1, K::linkLabel, 657, 595, 100, 24},
        {Control::serviceChatLink2, K::linkLabel, 769, 595, 100, 24},
        {Control::shopFavouriteLink, K::linkLabel, 888, 599, 153, 16},
    };
    return places;
}

// The pointer leads into the static table and stays valid; callers must test for null before using
// it.
const ControlPlace* placeOf(Control control) {
    for (const ControlPlace& place : controlPlaces()) {
        if (place.control == control) return &place;
    }
    return nullptr;
}

// Some captions reach under their box: the first spans 8 to 96 while the item box starts at 72, so
// its last 24 pixels are covered.
const std::vector<CaptionPlace>& staticCaptions() {
    static const std::vector<CaptionPlace> captions = {
        {"淘宝地址：", 8, 145, 88, 24},
        {"保存位置：", 8, 358, 88, 24},
        {"CSS地址：", 15, 405, 64, 24},
        {"图片文件：", 8, 501, 88, 24},
    };
    return captions;
}

// The initialisers must keep the order in which SkinColours declares its fields. A field left out
// compiles and comes out black, as its three parts become 0.
const SkinColours& skinColours() {
    static const SkinColours colours = {
        .logBackground = {236, 236, 236},
        .windowTop = {0xf5, 0xf9, 0xfd},
        .windowBottom = {0xe3, 0xed, 0xf7},
        .caption = {0x2c, 0x4a, 0x66},
        .text = {0x1f, 0x3a, 0x55},
        .disabledText = {0x8a, 0x96, 0xa3},
        .border = {0x9f, 0xb7, 0xcf},
        .focusBorder = {0x3a, 0x8e, 0xe6},
        .buttonTop = {0xff, 0xff, 0xff},
        .buttonBottom = {0xdd, 0xe8, 0xf3},
        .startTop = {0x4a, 0xa3, 0xf0},
        .startBottom = {0x21, 0x78, 0xcc},
        .startBorder = {0x1c, 0x6c, 0xb8},
        .startText = {0xff, 0xff, 0xff},
        .startDisabled = {0x9d, 0xbc, 0xda},
        .progress = {0x3a, 0x8e, 0xe6},
        .site = {0x1f, 0x6f, 0xb8},
        .counter = {0xc0, 0x39, 0x2b},
        .tips = {0x35, 0x50, 0x6b},
        .status = {0x1f, 0x3a, 0x55},
        .menuSelection = {0xd6, 0xe7, 0xf8},
    };
    return colours;
}

// The names are typed by hand, so a field added to SkinColours needs a row here before a style
// sheet can use it. A new vector is built at each call.
std::vector<std::pair<const char*, Rgb>> namedSkinColours() {
    const SkinColours& c = skinColours();
    return {
        {"logBackground", c.logBackground},
        {"windowTop", c.windowTop},
        {"windowBottom", c.windowBottom},
        {"caption", c.caption},
        {"text", c.text},
        {"disabledText", c.disabledText},
        {"border", c.border},
        {"focusBorder", c.focusBorder},
        {"buttonTop", c.buttonTop},
        {"buttonBottom", c.buttonBottom},
        {"startTop", c.startTop},
        {"startBottom", c.startBottom},
        {"startBorder", c.startBorder},
        {"startText", c.startText},
        {"startDisabled", c.startDisabled},
        {"progress", c.progress},
        {"site", c.site},
        {"counter", c.counter},
        {"tips", c.tips},
        {"status", c.status},
        {"menuSelection", c.menuSelection},
    };
}

const std::vector<const char*>& windowFontFamilies() {
    static const std::vector<const char*> families = {"Microsoft YaHei", "WenQuanYi Micro Hei",
                                                      "Noto Sans CJK SC", "SimSun"};
    return families;
}

// The cast relies on the Control values running from 0 to kControlCount - 1 without gaps.
// Combinations that make no sense, such as the number of a button, are passed too, so `apply` has
// to cope with them. A new Property must be added to the list by hand.
void forEveryProperty(const std::function<void(Control, Property)>& apply) {
    for (std::size_t i = 0; i < kControlCount; ++i) {
        for (Property property :
             {Property::text, Property::checked, Property::enabled, Property::number}) {
            apply(static_cast<Control>(i), property);
        }
    }
}

// With "a\r\n" shown and "a\r\nb\r\n" as the text, the result is "b\r\n". Equal or shorter texts
// give nothing, as does one whose start differs. The empty test must stay first because back()
// needs at least one character.
std::optional<Text> appendedEnd(const Text& shown, const Text& text) {
    if (shown.empty() || shown.back() == '\r' || text.size() <= shown.size() ||
        text.compare(0, shown.size(), shown) != 0) {
        return std::nullopt;
    }
    return text.substr(shown.size());
}

const Text& trayTip() {
    return GBK_TEXT("岚松采集器");
}

const Text& folderChooserTitle() {
    return GBK_TEXT("选择要下载的位置");
}

const Text& continueChooserTitle() {
    return GBK_TEXT("选择要继续的任务文件夹（保存位置里以日期命名的文件夹）");
}

const Text& secondStartMessage() {
    return GBK_TEXT("请不要重复打开《岚松采集器》！");
}

const Text& secondStartTitle() {
    return GBK_TEXT("岚松提醒您：");
}

// `shown` is joined on byte for byte, so it must already be in the encoding GBK_TEXT yields.
Text cannotOpenMessage(const Text& shown) {
    return GBK_TEXT("无法自动打开，请手动打开：\r\n") + shown;
}

}  // namespace lansong
