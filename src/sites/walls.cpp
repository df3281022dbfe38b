// The sites' walls and the hosts asked at a person's pace (see walls.h).
#include "sites/walls.h"

#include <cstdlib>

#include "foundation/ascii_case.h"
#include "foundation/edge_encoding.h"
#include "sites/classic/classic_shape.h"

namespace lansong {
namespace {

std::vector<std::string> hostsOf(const char* variable, std::vector<std::string> defaults) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') return defaults;
    std::vector<std::string> hosts;
    std::string_view rest(value);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        std::string host = loweredAscii(rest.substr(0, comma));
        while (!host.empty() && host.front() == ' ') host.erase(host.begin());
        while (!host.empty() && host.back() == ' ') host.pop_back();
        if (!host.empty()) hosts.push_back(host);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return hosts;
}

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

// The words of a verification page's title, in UTF-8 and in GBK.
bool titleAsksForVerification(std::string_view head) {
    const std::string low = loweredAscii(head.substr(0, 8192));
    const std::size_t start = low.find("<title");
    if (start == std::string::npos) return false;
    const std::size_t end = low.find("</title", start);
    const std::string_view title = head.substr(start, end == std::string::npos ? 512 : end - start);
    for (const char* words : {"验证码", "访问验证", "安全验证"}) {
        if (contains(title, words) || contains(title, textOfUtf8(words))) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& loginHosts() {
    static const std::vector<std::string> hosts = hostsOf(
        "LANSONG_LOGIN_HOSTS", {"login.taobao.com", "login.tmall.com", "login.1688.com",
                                "login.m.taobao.com", "passport.taobao.com", "passport.tmall.com",
                                "passport.1688.com", "passport.alibaba.com", "login.alibaba.com"});
    return hosts;
}

const std::vector<std::string>& pageHosts() {
    static const std::vector<std::string> hosts = hostsOf(
        "LANSONG_PAGE_HOSTS",
        {"item.taobao.com", "detail.tmall.com", "detail.tmall.hk", "chaoshi.detail.tmall.com",
         "detail.1688.com", "h5api.m.taobao.com", "h5api.m.tmall.com", "h5api.m.1688.com"});
    return hosts;
}

Wall wallOfLocation(const std::string& location) {
    const std::string host = hostOfAddress(location);
    for (const std::string& login : loginHosts()) {
        if (host == login) return Wall::login;
    }
    const std::string low = loweredAscii(location);
    if (contains(low, "_____tmd_____/punish") || contains(low, "x5secdata=")) {
        return Wall::verification;
    }
    if (host == "bixi.alicdn.com" && contains(low, "/punish")) return Wall::verification;
    return Wall::none;
}

Wall wallOfAnswer(std::string_view head, std::string_view) {
    for (const char* mark : {"FAIL_SYS_TOKEN_EXPIRED", "FAIL_SYS_SESSION_EXPIRED"}) {
        if (contains(head, mark)) return Wall::login;
    }
    for (const char* mark : {"nocaptcha", "\"action\":\"captcha\"", "rgv587_flag", "RGV587_ERROR",
                             "FAIL_SYS_USER_VALIDATE", "_____tmd_____/punish"}) {
        if (contains(head, mark)) return Wall::verification;
    }
    return titleAsksForVerification(head) ? Wall::verification : Wall::none;
}

Wall wallOfPage(const Text& page, const PagePlan& plan) {
    const Wall answered = wallOfAnswer(page, {});
    if (answered != Wall::none) return answered;
    // A login form on a page that no shape reads as an item: the page of the classic era
    // holds its markers, today's their data.
    if (plan.shape != &classicShape() || !contains(page, "assword")) return Wall::none;
    const std::string low = loweredAscii(page);
    const bool loginForm = contains(low, "<form") &&
                           (contains(low, "type=\"password\"") ||
                            contains(low, "type='password'") || contains(low, "type=password"));
    if (!loginForm) return Wall::none;
    for (const char* marker : {"descUrl", "g_config.dynamicScript", "data-tfs-url", "skuMap",
                               "J_UlThumb", "tb-selected", "price-title"}) {
        if (contains(page, marker)) return Wall::none;
    }
    return Wall::login;
}

WallRules siteWallRules() {
    WallRules rules;
    rules.redirect = wallOfLocation;
    rules.answer = [](std::string_view head, const std::string& contentType) {
        return wallOfAnswer(head, contentType);
    };
    return rules;
}

PagePace sitePagePace(std::chrono::milliseconds least, std::chrono::milliseconds most) {
    return PagePace{pageHosts(), least, most};
}

}  // namespace lansong
