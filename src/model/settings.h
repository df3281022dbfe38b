// Values that a build supplies. Each can be overridden with the CMake cache variable of the
// same name (see src/CMakeLists.txt); the texts are UTF-8 and become GBK where used.
#pragma once

namespace lansong::settings {

#ifndef LANSONG_APPLICATION_TITLE
#define LANSONG_APPLICATION_TITLE "《岚松采集器》淘宝天猫阿里巴巴宝贝图片批量下载 V7.1"
#endif
#ifndef LANSONG_CONTACT_LINE
#define LANSONG_CONTACT_LINE "岚松采集器，欢迎使用"
#endif
#ifndef LANSONG_SITE_NAME
#define LANSONG_SITE_NAME "岚松软件"
#endif
#ifndef LANSONG_USER_GROUP_LINE
#define LANSONG_USER_GROUP_LINE "用户交流群"
#endif
#ifndef LANSONG_UPDATE_ADDRESS
#define LANSONG_UPDATE_ADDRESS ""
#endif

inline constexpr const char* applicationTitle = LANSONG_APPLICATION_TITLE;
// counterLabel's idle text.
inline constexpr const char* contactLine = LANSONG_CONTACT_LINE;
inline constexpr const char* siteName = LANSONG_SITE_NAME;
inline constexpr const char* userGroupLine = LANSONG_USER_GROUP_LINE;
// The update file, "http://HOST/lsjc/var.txt". Empty: no update fetch is made.
inline constexpr const char* updateAddress = LANSONG_UPDATE_ADDRESS;
inline constexpr const char* version = "7.1";

// Transfers at once in the window, which has no control for it (the command line has
// --parallel); what a job saves and shows is the same for every value.
#ifndef LANSONG_WINDOW_PARALLEL
#define LANSONG_WINDOW_PARALLEL 16
#endif
inline constexpr int windowParallel = LANSONG_WINDOW_PARALLEL;

// The maker's pages that the menu, the links, the service picture and the update notice open.
// Empty by default: the window then leaves out each entry and link whose address is empty, and
// the picture takes no clicks. A release build supplies its own (-DLANSONG_SHOP_ADDRESS=...).
#ifndef LANSONG_SHOP_ADDRESS
#define LANSONG_SHOP_ADDRESS ""
#endif
#ifndef LANSONG_SHOP_FAVOURITE_ADDRESS
#define LANSONG_SHOP_FAVOURITE_ADDRESS ""
#endif
#ifndef LANSONG_SHOP_FAVOURITE_LINK_ADDRESS
#define LANSONG_SHOP_FAVOURITE_LINK_ADDRESS LANSONG_SHOP_FAVOURITE_ADDRESS
#endif
#ifndef LANSONG_SERVICE_SHOP_FAVOURITE_ADDRESS
#define LANSONG_SERVICE_SHOP_FAVOURITE_ADDRESS ""
#endif
#ifndef LANSONG_SITE_ADDRESS
#define LANSONG_SITE_ADDRESS ""
#endif
#ifndef LANSONG_DOWNLOAD_ADDRESS
#define LANSONG_DOWNLOAD_ADDRESS ""
#endif
#ifndef LANSONG_PROMOTED_CAPTION
#define LANSONG_PROMOTED_CAPTION "下载岚松宝贝上传助手"
#endif
#ifndef LANSONG_PROMOTED_ADDRESS
#define LANSONG_PROMOTED_ADDRESS ""
#endif
#ifndef LANSONG_SERVICE_CHAT_1_ADDRESS
#define LANSONG_SERVICE_CHAT_1_ADDRESS ""
#endif
#ifndef LANSONG_SERVICE_CHAT_2_ADDRESS
#define LANSONG_SERVICE_CHAT_2_ADDRESS ""
#endif

inline constexpr const char* shopAddress = LANSONG_SHOP_ADDRESS;
// Also what a click on counterLabel opens.
inline constexpr const char* shopFavouriteAddress = LANSONG_SHOP_FAVOURITE_ADDRESS;
inline constexpr const char* shopFavouriteLinkAddress = LANSONG_SHOP_FAVOURITE_LINK_ADDRESS;
inline constexpr const char* serviceShopFavouriteAddress = LANSONG_SERVICE_SHOP_FAVOURITE_ADDRESS;
inline constexpr const char* siteAddress = LANSONG_SITE_ADDRESS;
// Opened by the menu and by the update notice.
inline constexpr const char* downloadAddress = LANSONG_DOWNLOAD_ADDRESS;
// The menu entry for another program of the maker.
inline constexpr const char* promotedCaption = LANSONG_PROMOTED_CAPTION;
inline constexpr const char* promotedAddress = LANSONG_PROMOTED_ADDRESS;
// Customer service 1 answers in office hours, 2 outside them.
inline constexpr const char* serviceChat1Address = LANSONG_SERVICE_CHAT_1_ADDRESS;
inline constexpr const char* serviceChat2Address = LANSONG_SERVICE_CHAT_2_ADDRESS;

#ifndef LANSONG_SERVICE_CHAT_1_CAPTION
#define LANSONG_SERVICE_CHAT_1_CAPTION "在线客服1"
#endif
#ifndef LANSONG_SERVICE_CHAT_2_CAPTION
#define LANSONG_SERVICE_CHAT_2_CAPTION "在线客服2"
#endif
#ifndef LANSONG_SHOP_FAVOURITE_CAPTION
#define LANSONG_SHOP_FAVOURITE_CAPTION "收藏我们的店铺"
#endif

inline constexpr const char* serviceChat1Caption = LANSONG_SERVICE_CHAT_1_CAPTION;
inline constexpr const char* serviceChat2Caption = LANSONG_SERVICE_CHAT_2_CAPTION;
inline constexpr const char* shopFavouriteCaption = LANSONG_SHOP_FAVOURITE_CAPTION;

}  // namespace lansong::settings
