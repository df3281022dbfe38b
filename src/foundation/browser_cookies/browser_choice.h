// Which browser's login a run uses: `BROWSER[:PROFILE]` as the user writes it.
#pragma once

#include <optional>
#include <string>

namespace lansong {

enum class Browser { firefox, chromium, chrome, edge };

struct BrowserChoice {
    Browser browser = Browser::firefox;
    // A profile's name, or a profile's folder (native path); empty for the default profile.
    std::string profile;
};

// "firefox", "chrome:Profile 1", "chromium:/home/u/.config/x/Default"; nullopt, with `error`
// saying why, for anything else.
std::optional<BrowserChoice> parseBrowserChoice(const std::string& text, std::string& error);

// The lower-case name the user writes: "firefox", "chromium", "chrome", "edge".
std::string browserName(Browser browser);

}  // namespace lansong
