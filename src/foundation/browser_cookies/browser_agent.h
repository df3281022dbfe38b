// The User-Agent of a browser's profile: what that browser, at the version the profile was last
// run with, sends from this platform, so that its login's cookies travel with the agent that got
// them.
#pragma once

#include <string>

#include "foundation/browser_cookies/browser_cookie_source.h"

namespace lansong {

// Empty when the profile names no version (Firefox's compatibility.ini, the Chromium family's
// "Last Version").
std::string browserUserAgent(const CookieDatabase& database);

// The agent of `browser` at version `version` ("115.6.0", "120.0.6099.109"); empty for an
// empty or unreadable version.
std::string userAgentFor(Browser browser, const std::string& version);

}  // namespace lansong
