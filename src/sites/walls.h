// The sites' walls: the login and verification pages they answer a program with, and their
// redirects; and the page hosts a program must ask at a person's pace. The hosts are settings of
// this room: the build's lists, each replaced by an environment variable of the same name
// (comma-separated host names) for a mirror or a test's loopback hosts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

// LANSONG_LOGIN_HOSTS: where the sites send a program to log in.
const std::vector<std::string>& loginHosts();
// LANSONG_PAGE_HOSTS: the item pages' and their data's hosts.
const std::vector<std::string>& pageHosts();

// A redirect's target: a login host, or a verification ("punish") page.
Wall wallOfLocation(const std::string& location);
// The beginning of an answer (any character set): a verification page or refusal, or an API's
// refusal that asks for a login again.
Wall wallOfAnswer(std::string_view head, std::string_view contentType);
// A page whose shape read it (the whole page, as Text): a verification page, or a login form on
// a page of no shape's item.
Wall wallOfPage(const Text& page, const PagePlan& plan);

// The rules the HTTP client is given, and its pace on the page hosts (`least` to `most`).
WallRules siteWallRules();
PagePace sitePagePace(std::chrono::milliseconds least, std::chrono::milliseconds most);

}  // namespace lansong
