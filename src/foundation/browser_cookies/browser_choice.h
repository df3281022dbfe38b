// Which browser's login a run uses: `BROWSER[:PROFILE]` as the user writes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lansong {

// Firefox, and the Chromium family: Google's and Microsoft's, and the Chinese browsers built on
// Chromium that keep a profile of its kind (360 安全浏览器, 360 极速浏览器, QQ浏览器, 搜狗浏览器).
enum class Browser { firefox, chromium, chrome, edge, secure360, speed360, qq, sogou };

struct BrowserChoice {
    Browser browser = Browser::firefox;
    // A profile's name, or a profile's folder (native path); empty for the default profile.
    std::string profile;
};

// Every browser, in the order they are offered.
const std::vector<Browser>& knownBrowsers();

// "firefox", "chrome:Profile 1", "chromium:/home/u/.config/x/Default"; nullopt, with `error`
// saying why, for anything else.
std::optional<BrowserChoice> parseBrowserChoice(const std::string& text, std::string& error);

// The lower-case name the user writes: "firefox", "chromium", "chrome", "edge", "360se",
// "360chrome", "qqbrowser", "sogou".
std::string browserName(Browser browser);
// The name the browser goes by for its users: "Google Chrome", "360极速浏览器" (UTF-8).
std::string browserTitle(Browser browser);

// Whether the browser encrypts its cookies as Chrome does; the others may use keys and ciphers of
// their own, which only they can open.
bool encryptsAsChrome(Browser browser);

}  // namespace lansong
