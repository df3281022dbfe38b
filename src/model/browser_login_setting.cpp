#include "model/browser_login_setting.h"

#include "foundation/edge_encoding.h"
#include "foundation/files.h"

namespace lansong {
namespace {

Text settingFile() {
    return configDirectory() + "browser-login.txt";
}

}  // namespace

Text browserLoginMenuCaption() {
    return GBK_TEXT("使用浏览器的登录信息…");
}

std::vector<BrowserLoginOffer> browserLoginOffers() {
    return {
        {GBK_TEXT("不使用"), ""},    {"Firefox", "firefox"},     {"Chromium", "chromium"},
        {"Google Chrome", "chrome"}, {"Microsoft Edge", "edge"},
    };
}

std::optional<BrowserChoice> savedBrowserLogin() {
    const FileContent file = readUserFile(settingFile(), 4096);
    std::string text(file.bytes.begin(), file.bytes.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) return std::nullopt;
    std::string ignored;
    return parseBrowserChoice(text, ignored);
}

bool saveBrowserLogin(const std::string& choice) {
    if (!ensureFolder(configDirectory())) return false;
    return writeFile(settingFile(), Bytes(choice.begin(), choice.end()));
}

std::shared_ptr<CookieSource> jobCookieSource(const HttpClientOptions& options,
                                              BrowserCookieSource::Reporter report,
                                              std::string& notFound) {
    if (!options.cookieFile.empty()) return nullptr;
    const std::optional<BrowserChoice> choice = savedBrowserLogin();
    if (!choice) return nullptr;
    return BrowserCookieSource::open(*choice, std::move(report), notFound);
}

}  // namespace lansong
