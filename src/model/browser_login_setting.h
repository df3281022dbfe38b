// The window's choice of a browser whose login the jobs use (menu entry 使用浏览器的登录信息…):
// kept in the settings folder, none by default. cookies.txt in the same folder wins when both
// are there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/browser_cookies/browser_cookie_source.h"
#include "foundation/http_client.h"
#include "foundation/text.h"

namespace lansong {

// The menu entry's caption.
Text browserLoginMenuCaption();

// What the picker offers, in its order: 不使用 (none) first, then each browser, with the
// BrowserChoice text it stands for ("" for none).
struct BrowserLoginOffer {
    Text caption;
    std::string choice;
};
std::vector<BrowserLoginOffer> browserLoginOffers();

// The saved choice ("firefox", "chrome:Profile 1"); nullopt for none, or a file that holds none.
std::optional<BrowserChoice> savedBrowserLogin();
// Saves the choice text ("" for none); false when the settings folder can't take it.
[[nodiscard]] bool saveBrowserLogin(const std::string& choice);

// One line in the window's words for what a browser's profile could not give, saying what to do.
Text browserProblemText(const BrowserCookieProblem& problem);

// The cookies a job takes as it starts.
struct JobCookies {
    // None when the client reads cookies.txt (it wins) or no browser is chosen; otherwise the
    // chosen profile's, its problems told to the reporter.
    std::shared_ptr<CookieSource> source;
    // The chosen profile can't be found: told, and the job runs without cookies.
    std::string notFound;
    // The chosen profile's database can't be read: the job does not start, and this says why
    // and what to do, for a message box.
    Text refusal;
};
JobCookies jobCookieSource(const HttpClientOptions& options, BrowserCookieSource::Reporter report);

}  // namespace lansong
