#include "sites/site_fixtures.h"

#include "support/temp_folder.h"

namespace lansong::testing {

std::string siteFixture(const std::string& relative) {
    return readNativeFile(std::string(LANSONG_SITE_FIXTURES) + "/" + relative);
}

std::string withHost(std::string text, const std::string& host) {
    for (std::size_t at = text.find("@HOST@"); at != std::string::npos;
         at = text.find("@HOST@", at + host.size())) {
        text.replace(at, 6, host);
    }
    return text;
}

std::string hostOf(const FixtureServer& server) {
    return "127.0.0.1:" + std::to_string(server.port());
}

void serveSiteFixture(FixtureServer& server, const std::string& path, const std::string& relative,
                      const std::string& contentType) {
    server.serve(path, withHost(siteFixture(relative), hostOf(server)), contentType);
}

}  // namespace lansong::testing
