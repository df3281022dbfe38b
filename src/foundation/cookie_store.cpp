// The run's cookies behind one lock (see cookie_store.h): the file's, each host's from its
// source asked once, and those the sites set.
#include "foundation/cookie_store.h"

#include <chrono>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/native_path.h"

namespace lansong {

CookieFileContent loadCookieFile(const Text& path, std::int64_t now) {
    CookieFileContent content;
    const FileContent file = readUserFile(path, kMaxCookieFileBytes);
    content.failure = file.failure;
    if (file.failure != ReadFailure::None) return content;
    content.cookies = readCookieFile(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), now);
    return content;
}

CookieStore::CookieStore(std::vector<Cookie> cookies, std::shared_ptr<CookieSource> source)
    : jar_(std::move(cookies)), source_(std::move(source)) {}

std::string CookieStore::headerFor(std::string_view address) {
    const std::int64_t now = cookieClockNow();
    const std::lock_guard<std::mutex> guard(mutex_);
    if (source_ != nullptr) {
        const std::string host = cookieHostOf(address);
        if (!host.empty() && hostsAsked_.insert(host).second) askSourceFor(host, now);
    }
    return jar_.headerFor(address, now);
}

// What the file has and what the sites set stay ahead of the source's cookies.
void CookieStore::askSourceFor(const std::string& host, std::int64_t now) {
    for (Cookie& cookie : source_->cookiesFor(host)) jar_.addIfAbsent(std::move(cookie), now);
}

void CookieStore::take(std::string_view address, const std::vector<std::string>& setCookies) {
    if (setCookies.empty()) return;
    const std::int64_t now = cookieClockNow();
    const std::lock_guard<std::mutex> guard(mutex_);
    for (const std::string& header : setCookies) jar_.takeSetCookie(address, header, now);
}

std::unique_ptr<CookieStore> makeCookieStore(const HttpClientOptions& options) {
    if (options.cookieFile.empty() && options.cookieSource == nullptr) return nullptr;
    std::vector<Cookie> cookies;
    if (!options.cookieFile.empty()) {
        cookies = loadCookieFile(textOfNativePath(options.cookieFile), cookieClockNow()).cookies;
    }
    return std::make_unique<CookieStore>(std::move(cookies), options.cookieSource);
}

std::int64_t cookieClockNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace lansong
