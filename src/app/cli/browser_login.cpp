#include "app/cli/browser_login.h"

#include <utility>

namespace lansong::cli {

std::shared_ptr<CookieSource> openBrowserLogin(const std::string& choice,
                                               std::function<void(const std::string&)> print,
                                               bool keepGoing, std::string& error) {
    std::string refused;
    const std::optional<BrowserChoice> parsed = parseBrowserChoice(choice, refused);
    if (!parsed) {
        error = "option --cookies-from-browser: " + refused;
        return nullptr;
    }
    std::string missing;
    auto source = BrowserCookieSource::open(
        *parsed,
        [print](const BrowserCookieProblem& problem) { print(describeBrowserProblem(problem)); },
        missing);
    if (source == nullptr) {
        error = "cannot use the login of " + choice + ": " + missing;
        return nullptr;
    }
    // A login that can't be read would run the job as a stranger: the user says whether to.
    if (const auto problem = source->unreadable()) {
        if (!keepGoing) {
            error = describeBrowserProblem(*problem) + ", or run without them with --keep-going";
            return nullptr;
        }
        print(describeBrowserProblem(*problem));
        return nullptr;
    }
    return source;
}

std::string describeBrowserProblem(const BrowserCookieProblem& problem) {
    const std::string browser = browserName(problem.browser);
    const std::string instead = "use Firefox, or export cookies.txt and pass it with --cookies";
    const std::string some = std::to_string(problem.count) + " cookie" +
                             (problem.count == 1 ? "" : "s") + " of " + problem.host + " in " +
                             browser + "'s profile";
    switch (problem.kind) {
        case BrowserCookieProblem::Kind::unreadable:
            return "cannot read " + browser + "'s cookies (" + problem.database + ": " +
                   problem.detail + "): close " + browser + " and try again, or export " +
                   "cookies.txt and pass it with --cookies";
        case BrowserCookieProblem::Kind::appBound:
            return some + " are left out: " + browser +
                   "'s app-bound encryption (v20) opens for the browser alone; " + instead;
        case BrowserCookieProblem::Kind::noKey:
            return some + " are left out: " + problem.detail + "; " + instead;
        case BrowserCookieProblem::Kind::undecryptable:
            break;
    }
    return some + " are left out: they could not be decrypted; close " + browser +
           " and try again, or " + instead;
}

}  // namespace lansong::cli
