#include "foundation/browser_cookies/browser_choice.h"

#include <array>
#include <utility>

namespace lansong {
namespace {

constexpr std::array<std::pair<const char*, Browser>, 4> kBrowsers = {{
    {"firefox", Browser::firefox},
    {"chromium", Browser::chromium},
    {"chrome", Browser::chrome},
    {"edge", Browser::edge},
}};

}  // namespace

std::optional<BrowserChoice> parseBrowserChoice(const std::string& text, std::string& error) {
    const auto colon = text.find(':');
    std::string name = text.substr(0, colon);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [known, browser] : kBrowsers) {
        if (name != known) continue;
        BrowserChoice choice;
        choice.browser = browser;
        if (colon != std::string::npos) choice.profile = text.substr(colon + 1);
        return choice;
    }
    error = "'" + name + "' is not one of firefox, chromium, chrome, edge";
    return std::nullopt;
}

std::string browserName(Browser browser) {
    for (const auto& [known, kind] : kBrowsers) {
        if (kind == browser) return known;
    }
    return {};
}

}  // namespace lansong
