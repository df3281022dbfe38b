// The window's browser login, kept and read back (see browser_login_setting.h).
#include "model/browser_login_setting.h"

#include "foundation/numbers.h"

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
    std::vector<BrowserLoginOffer> offers = {{GBK_TEXT("不使用"), ""}};
    for (const Browser browser : browsersWithKnownPlaces()) {
        offers.push_back({textOfUtf8(browserTitle(browser)), browserName(browser)});
    }
    return offers;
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

JobCookies jobCookieSource(const HttpClientOptions& options, BrowserCookieSource::Reporter report) {
    JobCookies cookies;
    if (!options.cookieFile.empty()) return cookies;
    const std::optional<BrowserChoice> choice = savedBrowserLogin();
    if (!choice) return cookies;
    auto source = BrowserCookieSource::open(*choice, std::move(report), cookies.notFound);
    if (source == nullptr) return cookies;
    // A job without the login the user chose would run as a stranger's.
    if (const auto problem = source->unreadable()) {
        cookies.refusal =
            browserProblemText(*problem) +
            GBK_TEXT("\r\n任务没有开始。不用浏览器的登录信息也要下载时，请在右键菜单“") +
            browserLoginMenuCaption() + GBK_TEXT("”中选择“不使用”。");
        return cookies;
    }
    cookies.source = std::move(source);
    return cookies;
}

Text browserProblemText(const BrowserCookieProblem& problem) {
    const Text browser = textOfUtf8(browserName(problem.browser));
    const Text instead = GBK_TEXT("或改用Firefox，或导出cookies.txt。");
    switch (problem.kind) {
        case BrowserCookieProblem::Kind::unreadable:
            return GBK_TEXT("无法读取") + browser + GBK_TEXT("的Cookie数据库（") +
                   textOfUtf8(problem.database) + GBK_TEXT("）：请关闭浏览器后重试，") + instead;
        case BrowserCookieProblem::Kind::appBound:
            return browser + GBK_TEXT("的Cookie使用了应用绑定加密（v20），无法读取：请") + instead;
        case BrowserCookieProblem::Kind::noKey:
            return GBK_TEXT("无法取得") + browser +
                   GBK_TEXT("的Cookie密钥（钥匙环已锁定？）：请解锁后重试，") + instead;
        case BrowserCookieProblem::Kind::undecryptable:
            break;
    }
    if (!encryptsAsChrome(problem.browser)) {
        return textOfUtf8(browserTitle(problem.browser)) +
               GBK_TEXT(
                   "用它自己的方式加密Cookie，本程序无法读取：请改用Firefox，或导出cookies.txt。");
    }
    return browser + GBK_TEXT("的") + textOfInt(problem.count) + GBK_TEXT("个Cookie无法解密：请") +
           instead;
}

}  // namespace lansong
