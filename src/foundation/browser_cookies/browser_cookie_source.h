// The cookies of a browser's profile, read for each host as a run first reaches it: from a
// private copy of the browser's database (with its write-ahead log, so a running browser is
// neither blocked nor needed), only those of the host and the domains above it, held in memory
// only and never printed. What can't be read is reported in one line per kind, saying what to
// do, and the run goes on without it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/browser_cookies/browser_choice.h"
#include "foundation/cookie_store.h"

namespace lansong {

// Where a profile's cookies are: the database, and for the Chromium family its Local State.
struct CookieDatabase {
    // Why none was found.
    enum class NotFound {
        none,
        firefoxProfile,  // no Firefox profile with cookies (the one named, or any)
        database,        // no cookie database in the profile's folder
        place,           // the browser keeps no profile on this platform: a folder must be named
    };
    Browser browser = Browser::firefox;
    std::string path;        // native path; empty when none was found
    std::string localState;  // Chromium family
    std::string error;       // why none was found, in English
    NotFound notFound = NotFound::none;
    std::string looked{};  // where it was looked for (native paths, ", " between them)
};

// The database of the chosen profile: Firefox's from profiles.ini (the default profile of the
// install, else the one marked default) in each of its places, the Chromium family's in its
// user data folder ("Default" when no profile is named); a folder given as the profile is
// taken as it is.
CookieDatabase findCookieDatabase(const BrowserChoice& choice);

// The browsers that keep their profiles in a known place on this platform, in their order (the
// others are read from a profile folder given by name).
std::vector<Browser> browsersWithKnownPlaces();

// Every browser a run can read here, by its name (its default profile), each followed by
// NAME:PROFILE for each of its profiles found on this machine: what --cookies-from-browser takes.
// A browser that keeps no profile on this platform is left out.
std::vector<std::string> browserChoicesFound();

// What could not be read, once per kind and run; the front end words it.
struct BrowserCookieProblem {
    enum class Kind {
        unreadable,     // the database (a copy of it) could not be read
        appBound,       // "v20" values: Chrome's app-bound encryption
        noKey,          // the keyring's key could not be had
        undecryptable,  // no key fits, or the values are damaged
    };
    Kind kind = Kind::unreadable;
    Browser browser = Browser::firefox;
    std::string host;      // the host whose cookies were asked for
    int count = 0;         // values of that host left out (not for unreadable)
    std::string database;  // native path
    std::string detail;    // the system's or the keyring's words, when there are any
};

class BrowserCookieSource final : public CookieSource {
public:
    using Reporter = std::function<void(const BrowserCookieProblem& problem)>;

    // Null, with `error`, when the profile's database can't be found.
    static std::shared_ptr<BrowserCookieSource> open(const BrowserChoice& choice, Reporter report,
                                                     std::string& error);

    std::vector<Cookie> cookiesFor(const std::string& host) override;
    // The database read once through, before a run relies on it: what keeps it from being read
    // (a damaged or foreign file, one that can't be copied), or nothing when it reads.
    std::optional<BrowserCookieProblem> unreadable() const;

    BrowserCookieSource(CookieDatabase database, Reporter report);

private:
    // Once per kind and run.
    void reportOnce(const BrowserCookieProblem& problem);

    const CookieDatabase database_;
    const Reporter report_;
    std::once_flag keysLoaded_;
    struct Keys;
    std::shared_ptr<Keys> keys_;
    std::mutex mutex_;
    std::set<BrowserCookieProblem::Kind> reported_;
};

// The domains whose cookies go to `host`, as browsers store them: "a.shop.example",
// ".a.shop.example", ".shop.example", ".example".
std::vector<std::string> cookieDomainsOf(const std::string& host);

}  // namespace lansong
