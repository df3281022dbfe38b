// cookies.txt read and the Cookie header made for a request (see cookie_file.h).
#include "foundation/cookie_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <tuple>
#include <utility>

namespace lansong {
namespace {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool parseInteger(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

std::string withoutLeadingDot(std::string_view domain) {
    if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
    return lowerAscii(domain);
}

bool expired(const Cookie& cookie, std::int64_t now) {
    return cookie.expires != 0 && cookie.expires <= now;
}

// The parts of a request address that cookies look at.
struct Target {
    bool valid = false;
    bool secure = false;
    std::string host;
    std::string path;
};

Target targetOf(std::string_view address) {
    Target target;
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) return target;
    const std::string scheme = lowerAscii(address.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") return target;
    target.secure = scheme == "https";
    std::string_view rest = address.substr(schemeEnd + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty()) return target;
    target.host = lowerAscii(host);
    std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    target.path = path.empty() || path.front() != '/' ? "/" : std::string(path);
    target.valid = true;
    return target;
}

bool domainMatches(const Cookie& cookie, const std::string& host) {
    if (host == cookie.domain) return true;
    return cookie.includeSubdomains && host.size() > cookie.domain.size() &&
           host.compare(host.size() - cookie.domain.size(), cookie.domain.size(), cookie.domain) ==
               0 &&
           host[host.size() - cookie.domain.size() - 1] == '.';
}

// "/only" and "/only/" both take "/only/x" and "/only", never "/onlyx".
bool pathMatches(const std::string& cookiePath, const std::string& path) {
    if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return path.size() == cookiePath.size() || cookiePath.back() == '/' ||
           path[cookiePath.size()] == '/';
}

// A Set-Cookie without a Path takes the folder of the address it came from.
std::string defaultPath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
           (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool allDigits(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int numberOf(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool parseTime(std::string_view token, int& hour, int& minute, int& second) {
    std::array<std::string_view, 3> parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto colon = token.find(':');
        if ((i < 2) != (colon != std::string_view::npos)) return false;
        parts[i] = token.substr(0, colon);
        if (!allDigits(parts[i], 1, 2)) return false;
        if (i < 2) token.remove_prefix(colon + 1);
    }
    hour = numberOf(parts[0]);
    minute = numberOf(parts[1]);
    second = numberOf(parts[2]);
    return true;
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::int64_t httpDateSeconds(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    int hour = -1, minute = 0, second = 0, day = -1, month = -1, year = -1;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && isDelimiter(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() &&
               (!isDelimiter(static_cast<unsigned char>(text[end])) || text[end] == ':')) {
            ++end;
        }
        const std::string_view token = text.substr(at, end - at);
        at = end;
        if (token.empty()) continue;
        if (hour < 0 && parseTime(token, hour, minute, second)) continue;
        if (day < 0 && allDigits(token, 1, 2)) {
            day = numberOf(token);
        } else if (month < 0 && token.size() >= 3 &&
                   std::find(kMonths.begin(), kMonths.end(), lowerAscii(token.substr(0, 3))) !=
                       kMonths.end()) {
            month = static_cast<int>(
                std::find(kMonths.begin(), kMonths.end(), lowerAscii(token.substr(0, 3))) -
                kMonths.begin() + 1);
        } else if (year < 0 && allDigits(token, 2, 4)) {
            year = numberOf(token);
        }
    }
    if (year >= 70 && year <= 99) year += 1900;
    if (year >= 0 && year <= 69) year += 2000;
    if (hour < 0 || day < 1 || day > 31 || month < 0 || year < 1601 || hour > 23 || minute > 59 ||
        second > 59) {
        return -1;
    }
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

std::vector<Cookie> readCookieFile(std::string_view content, std::int64_t now) {
    std::vector<Cookie> cookies;
    // Where each domain, path and name is in `cookies`, so a repeated one replaces it at once.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> places;
    std::size_t dropped = 0;
    while (!content.empty()) {
        const auto lineEnd = content.find('\n');
        std::string_view line = content.substr(0, lineEnd);
        content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        constexpr std::string_view kHttpOnly = "#HttpOnly_";
        if (line.substr(0, kHttpOnly.size()) == kHttpOnly) {
            line.remove_prefix(kHttpOnly.size());
        } else if (line.empty() || line.front() == '#') {
            continue;
        }
        std::array<std::string_view, 7> fields;
        std::size_t count = 0;
        for (;;) {
            const auto tab = line.find('\t');
            if (count == fields.size()) {
                count = fields.size() + 1;  // too many
                break;
            }
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos) break;
            line.remove_prefix(tab + 1);
        }
        // Six fields: a cookie without a value.
        if (count < 6 || count > 7) continue;
        Cookie cookie;
        cookie.domain = withoutLeadingDot(fields[0]);
        cookie.includeSubdomains = equalsIgnoringCase(fields[1], "TRUE") ||
                                   (!fields[0].empty() && fields[0].front() == '.');
        cookie.path = std::string(fields[2]);
        cookie.secure = equalsIgnoringCase(fields[3], "TRUE");
        cookie.name = std::string(fields[5]);
        cookie.value = count == 7 ? std::string(fields[6]) : std::string();
        if (cookie.domain.empty() || cookie.name.empty() || cookie.path.empty() ||
            cookie.path.front() != '/' || !parseInteger(fields[4], cookie.expires) ||
            cookie.expires < 0) {
            continue;
        }
        auto [place, added] =
            places.try_emplace({cookie.domain, cookie.path, cookie.name}, cookies.size());
        if (!added) {
            // The later line wins and takes the later place, as if the first were not there.
            cookies[place->second].name.clear();
            ++dropped;
            place->second = cookies.size();
        }
        if (expired(cookie, now)) {
            places.erase(place);
            continue;
        }
        cookies.push_back(std::move(cookie));
    }
    if (dropped > 0) {
        cookies.erase(std::remove_if(cookies.begin(), cookies.end(),
                                     [](const Cookie& c) { return c.name.empty(); }),
                      cookies.end());
    }
    return cookies;
}

CookieJar::CookieJar(std::vector<Cookie> cookies) {
    for (Cookie& cookie : cookies) put(std::move(cookie), 0);
}

// A cookie replaces the one of the same domain, path and name; an expired one only removes it.
void CookieJar::put(Cookie cookie, std::int64_t now) {
    auto& cookies = byDomain_[cookie.domain];
    PathAndName key{cookie.path, cookie.name};
    if (expired(cookie, now)) {
        cookies.erase(key);
        return;
    }
    cookies.insert_or_assign(std::move(key), Entry{std::move(cookie), nextOrder_++});
}

void CookieJar::addIfAbsent(Cookie cookie, std::int64_t now) {
    if (expired(cookie, now)) return;
    auto& cookies = byDomain_[cookie.domain];
    PathAndName key{cookie.path, cookie.name};
    if (cookies.count(key) != 0) return;
    cookies.emplace(std::move(key), Entry{std::move(cookie), nextOrder_++});
}

std::size_t CookieJar::size() const {
    std::size_t count = 0;
    for (const auto& [domain, cookies] : byDomain_) count += cookies.size();
    return count;
}

std::string cookieHostOf(std::string_view address) {
    const Target target = targetOf(address);
    return target.valid ? target.host : std::string();
}

std::string CookieJar::headerFor(std::string_view address, std::int64_t now) const {
    const Target target = targetOf(address);
    if (!target.valid) return {};
    std::vector<const Entry*> chosen;
    // The host itself and each domain above it: "a.shop.example", "shop.example", "example".
    for (std::size_t start = 0; start != std::string::npos;) {
        const auto found = byDomain_.find(target.host.substr(start));
        if (found != byDomain_.end()) {
            for (const auto& [key, entry] : found->second) {
                const Cookie& cookie = entry.cookie;
                if (!expired(cookie, now) && (!cookie.secure || target.secure) &&
                    domainMatches(cookie, target.host) && pathMatches(cookie.path, target.path)) {
                    chosen.push_back(&entry);
                }
            }
        }
        start = target.host.find('.', start);
        if (start != std::string::npos) ++start;
    }
    std::sort(chosen.begin(), chosen.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size()) {
            return a->cookie.path.size() > b->cookie.path.size();
        }
        return a->order < b->order;
    });
    std::string header;
    std::size_t count = 0;
    for (const Entry* entry : chosen) {
        const Cookie& cookie = entry->cookie;
        const std::size_t grows =
            (header.empty() ? 0 : 2) + cookie.name.size() + 1 + cookie.value.size();
        if (count == kMostCookiesSent || header.size() + grows > kLongestCookieHeader) break;
        if (!header.empty()) header += "; ";
        header += cookie.name + "=" + cookie.value;
        ++count;
    }
    return header;
}

void CookieJar::takeSetCookie(std::string_view address, std::string_view header, std::int64_t now) {
    const Target target = targetOf(address);
    if (!target.valid) return;
    std::string_view pair = header.substr(0, header.find(';'));
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return;
    Cookie cookie;
    cookie.name = std::string(trimmed(pair.substr(0, equals)));
    cookie.value = std::string(trimmed(pair.substr(equals + 1)));
    if (cookie.name.empty()) return;
    cookie.domain = target.host;
    cookie.path = defaultPath(target.path);
    bool maxAgeGiven = false;
    std::string_view attributes =
        pair.size() < header.size() ? header.substr(pair.size() + 1) : std::string_view();
    while (!attributes.empty()) {
        const auto semicolon = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, semicolon);
        attributes.remove_prefix(semicolon == std::string_view::npos ? attributes.size()
                                                                     : semicolon + 1);
        const auto sign = attribute.find('=');
        const std::string key = lowerAscii(trimmed(attribute.substr(0, sign)));
        const std::string_view value = sign == std::string_view::npos
                                           ? std::string_view()
                                           : trimmed(attribute.substr(sign + 1));
        if (key == "domain" && !value.empty()) {
            const std::string domain = withoutLeadingDot(value);
            // A top-level domain ("com") would reach every site under it.
            if (domain != target.host && domain.find('.') == std::string::npos) return;
            Cookie probe;
            probe.domain = domain;
            probe.includeSubdomains = true;
            if (!domainMatches(probe, target.host)) return;  // a cookie for another site
            cookie.domain = domain;
            cookie.includeSubdomains = true;
        } else if (key == "path" && !value.empty() && value.front() == '/') {
            cookie.path = std::string(value);
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "max-age") {
            std::int64_t seconds = 0;
            if (parseInteger(value, seconds)) {
                maxAgeGiven = true;
                cookie.expires = seconds > 0 ? now + seconds : 1;
            }
        } else if (key == "expires" && !maxAgeGiven) {
            const std::int64_t when = httpDateSeconds(value);
            if (when >= 0) cookie.expires = when > 0 ? when : 1;
        }
    }
    if (cookie.secure && !target.secure) return;
    put(std::move(cookie), now);
}

}  // namespace lansong
