// The pages of tests/sites/, as the sites serve them: read from their files, "@HOST@" made the
// fixture server's host and port.
#pragma once

#include <string>
#include <vector>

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
    void servePictures(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) servePicture(path);
    }
    // Today's Taobao item of the fixtures at /item.htm: its page, description, style sheet and
    // pictures. Its video is each test's own.
    void serveTaobaoItem() {
        serveFixture("/item.htm", "taobao/item.html");
        serveFixture("/desc/738001", "taobao/description.html");
        serveFixture("/css/page.css", "taobao/page.css", "text/css");
        servePictures({"/img/O1CN01a_!!0-item_pic.jpg", "/img/O1CN01b_!!1.jpg", "/img/O1CN01c.png",
                       "/img/O1CN01r_!!1.jpg", "/img/O1CN01k_!!1.jpg", "/img/O1CN01t.jpg",
                       "/desc/d1.jpg", "/desc/d2.jpg", "/desc/d3.png", "/img/bg.jpg"});
    }
};

}  // namespace lansong::testing
