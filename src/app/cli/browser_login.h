// --cookies-from-browser=BROWSER[:PROFILE]: the browser's cookies as the run's cookie source,
// with what can't be read worded for standard error in the locale's language.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/cli/language.h"
#include "foundation/browser_cookies/browser_cookie_source.h"

namespace lansong::cli {

// The source of the chosen profile; null, with `error` for the exit-2 line, when the choice is
// not one, the profile has no cookie database, or the database can't be read. `print` takes the
// lines of what could not be read, as the run reaches each host. With `keepGoing`, a database
// that can't be read is told through `print` and the run goes on without the browser's cookies
// (null, `error` empty).
std::shared_ptr<CookieSource> openBrowserLogin(const std::string& choice,
                                               std::function<void(const std::string&)> print,
                                               bool keepGoing, std::string& error,
                                               Language language = Language::english);

// One line for a problem: what was left out, and what the user can do.
std::string describeBrowserProblem(const BrowserCookieProblem& problem,
                                   Language language = Language::english);

}  // namespace lansong::cli
