// Following redirects above a one-request transport (see redirect_follower.h): Locations made
// whole, each hop's cookies, walls not followed, ten at most.
#include "foundation/redirect_follower.h"

#include <utility>

#include "foundation/ascii_case.h"
#include "foundation/cookie_store.h"

namespace lansong {
namespace {

// As many as libcurl and browsers follow.
constexpr int kMostRedirects = 10;

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

// An address's parts, as RFC 3986 splits a reference; the fragment is dropped.
struct AddressParts {
    std::string_view scheme;
    std::string_view authority;
    std::string_view path;
    std::string_view query;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
};

bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

AddressParts partsOf(std::string_view address) {
    AddressParts parts;
    address = address.substr(0, address.find('#'));
    const std::size_t colon = address.find_first_of(":/?");
    if (colon != std::string_view::npos && colon > 0 && address[colon] == ':') {
        bool scheme = true;
        for (std::size_t i = 0; i < colon && scheme; ++i) {
            scheme = isSchemeCharacter(address[i], i == 0);
        }
        if (scheme) {
            parts.scheme = address.substr(0, colon);
            parts.hasScheme = true;
            address.remove_prefix(colon + 1);
        }
    }
    if (address.substr(0, 2) == "//") {
        const std::size_t end = address.find_first_of("/?", 2);
        parts.authority = address.substr(2, end == std::string_view::npos ? end : end - 2);
        parts.hasAuthority = true;
        address.remove_prefix(end == std::string_view::npos ? address.size() : end);
    }
    const std::size_t question = address.find('?');
    parts.path = address.substr(0, question);
    if (question != std::string_view::npos) {
        parts.query = address.substr(question + 1);
        parts.hasQuery = true;
    }
    return parts;
}

// RFC 3986's remove_dot_segments: "." and ".." segments resolved, as browsers and libcurl do.
std::string withoutDotSegments(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    const auto dropLastSegment = [&out] {
        const std::size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    while (!path.empty()) {
        if (path.substr(0, 3) == "../") {
            path.remove_prefix(3);
        } else if (path.substr(0, 2) == "./" || path.substr(0, 3) == "/./") {
            path.remove_prefix(2);
        } else if (path == "/.") {
            path = "/";
        } else if (path.substr(0, 4) == "/../") {
            path.remove_prefix(3);
            dropLastSegment();
        } else if (path == "/..") {
            path = "/";
            dropLastSegment();
        } else if (path == "." || path == "..") {
            path = {};
        } else {
            const std::size_t end = path.find('/', 1);
            const std::size_t length = end == std::string_view::npos ? path.size() : end;
            out.append(path.substr(0, length));
            path.remove_prefix(length);
        }
    }
    return out;
}

bool isHttp(std::string_view address) {
    const std::string_view scheme = partsOf(address).scheme;
    return equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https");
}

HttpResponse failed(HttpResponse response, FetchFailure failure, const char* error) {
    response.transferred = false;
    response.failure = failure;
    response.error = error;
    response.body.clear();
    return response;
}

}  // namespace

bool isFollowedRedirect(long status, std::string_view location) {
    const bool redirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirect && !trimmed(location).empty();
}

std::string redirectTarget(const std::string& from, std::string_view location) {
    location = trimmed(location);
    if (location.empty()) return {};
    const AddressParts base = partsOf(from);
    const AddressParts reference = partsOf(location);
    std::string path;
    std::string_view authority = base.authority;
    bool hasAuthority = base.hasAuthority;
    std::string_view query = reference.query;
    bool hasQuery = reference.hasQuery;
    std::string_view scheme = base.scheme;
    if (reference.hasScheme) {
        scheme = reference.scheme;
        authority = reference.authority;
        hasAuthority = reference.hasAuthority;
        path = withoutDotSegments(reference.path);
    } else if (reference.hasAuthority) {
        authority = reference.authority;
        path = withoutDotSegments(reference.path);
    } else if (reference.path.empty()) {
        path = std::string(base.path);
        if (!reference.hasQuery) {
            query = base.query;
            hasQuery = base.hasQuery;
        }
    } else if (reference.path.front() == '/') {
        path = withoutDotSegments(reference.path);
    } else if (base.hasAuthority && base.path.empty()) {
        path = withoutDotSegments("/" + std::string(reference.path));
    } else {
        const std::size_t slash = base.path.rfind('/');
        const std::string_view directory =
            slash == std::string_view::npos ? std::string_view() : base.path.substr(0, slash + 1);
        path = withoutDotSegments(std::string(directory) + std::string(reference.path));
    }
    std::string target(scheme);
    target += ':';
    if (hasAuthority) {
        target += "//";
        target += authority;
    }
    target += path;
    if (hasQuery) {
        target += '?';
        target += query;
    }
    return requestAddress(target);
}

RedirectFollower::RedirectFollower(std::unique_ptr<HttpTransport> transport,
                                   std::unique_ptr<CookieStore> cookies,
                                   std::function<Wall(const std::string&)> wallOfRedirect)
    : transport_(std::move(transport)),
      cookies_(std::move(cookies)),
      wallOfRedirect_(std::move(wallOfRedirect)) {}

RedirectFollower::~RedirectFollower() = default;

HttpResponse RedirectFollower::get(const Text& address, const HttpLimits& limits,
                                   const BodySink* sink) const {
    HttpHopRequest request;
    request.url = requestAddress(address);
    request.limits = limits;
    // As libcurl takes its time-out, no deadline at all unless it is above zero.
    if (limits.totalDeadlineSeconds > 0) {
        request.deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(limits.totalDeadlineSeconds);
    }
    request.keepsSetCookies = cookies_ != nullptr;
    request.sink = sink;
    for (int redirects = 0;; ++redirects) {
        request.cookieHeader = cookies_ != nullptr ? cookies_->headerFor(request.url) : "";
        HttpHop hop = transport_->send(request);
        if (!hop.response.transferred) return std::move(hop.response);
        if (cookies_ != nullptr) cookies_->take(request.url, hop.setCookies);
        if (!isFollowedRedirect(hop.response.status, hop.location)) {
            return std::move(hop.response);
        }
        std::string next = redirectTarget(request.url, hop.location);
        // The failures keep the words libcurl gave them when it followed redirects itself.
        if (redirects == kMostRedirects) {
            return failed(std::move(hop.response), FetchFailure::other,
                          "Number of redirects hit maximum amount");
        }
        if (wallOfRedirect_) {
            const Wall wall = wallOfRedirect_(next);
            if (wall != Wall::none) {
                HttpResponse walled =
                    failed(std::move(hop.response), FetchFailure::wall, "a redirect to a wall");
                walled.wall = wall;
                walled.wallAddress = next;
                return walled;
            }
        }
        if (!isHttp(next)) {
            return failed(std::move(hop.response), FetchFailure::other, "Unsupported protocol");
        }
        request.url = std::move(next);
    }
}

}  // namespace lansong
