// Reading `BROWSER[:PROFILE]` and finding the profile it names (see browser_choice.h).
#include "foundation/browser_cookies/browser_choice.h"

#include <array>

namespace lansong {
namespace {

struct BrowserRow {
    Browser browser;
    const char* name;
    const char* title;
    bool chromesCipher;
};

constexpr std::array<BrowserRow, 8> kBrowsers = {{
    {Browser::firefox, "firefox", "Firefox", true},
    {Browser::chromium, "chromium", "Chromium", true},
    {Browser::chrome, "chrome", "Google Chrome", true},
    {Browser::edge, "edge", "Microsoft Edge", true},
    {Browser::secure360, "360se", "360安全浏览器", false},
    {Browser::speed360, "360chrome", "360极速浏览器", false},
    {Browser::qq, "qqbrowser", "QQ浏览器", false},
    {Browser::sogou, "sogou", "搜狗浏览器", false},
}};

const BrowserRow& rowOf(Browser browser) {
    for (const BrowserRow& row : kBrowsers) {
        if (row.browser == browser) return row;
    }
    return kBrowsers.front();
}

}  // namespace

const std::vector<Browser>& knownBrowsers() {
    static const std::vector<Browser> browsers = [] {
        std::vector<Browser> all;
        for (const BrowserRow& row : kBrowsers) all.push_back(row.browser);
        return all;
    }();
    return browsers;
}

std::optional<BrowserChoice> parseBrowserChoice(const std::string& text, std::string& error) {
    const auto colon = text.find(':');
    std::string name = text.substr(0, colon);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    std::string names;
    for (const BrowserRow& row : kBrowsers) {
        names += (names.empty() ? "" : ", ") + std::string(row.name);
        if (name != row.name) continue;
        BrowserChoice choice;
        choice.browser = row.browser;
        if (colon != std::string::npos) choice.profile = text.substr(colon + 1);
        return choice;
    }
    error = "'" + name + "' is not one of " + names;
    return std::nullopt;
}

std::string browserName(Browser browser) {
    return rowOf(browser).name;
}

std::string browserTitle(Browser browser) {
    return rowOf(browser).title;
}

bool encryptsAsChrome(Browser browser) {
    return rowOf(browser).chromesCipher;
}

}  // namespace lansong
