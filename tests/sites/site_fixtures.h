// The pages of tests/sites/, as the sites serve them: read from their files, "@HOST@" made the
// fixture server's host and port.
#pragma once

#include <string>

#include "harvest/item_page_fixture.h"
#include "support/fixture_server.h"

namespace lansong::testing {

// A fixture file's bytes as they stand (relative to tests/sites/).
std::string siteFixture(const std::string& relative);
// `text` with every "@HOST@" made `host`.
std::string withHost(std::string text, const std::string& host);
// "127.0.0.1:PORT" of the server.
std::string hostOf(const FixtureServer& server);
// Serves the fixture at `path`, its "@HOST@" made the server's.
void serveSiteFixture(FixtureServer& server, const std::string& path, const std::string& relative,
                      const std::string& contentType = "text/html; charset=utf-8");

// A job over the site fixtures, served by the job's own server.
class SitePageJobTest : public ItemPageJobTest {
protected:
    void serveFixture(const std::string& path, const std::string& relative,
                      const std::string& contentType = "text/html; charset=utf-8") {
        serveSiteFixture(server, path, relative, contentType);
    }
    std::string host() const { return hostOf(server); }
};

}  // namespace lansong::testing
