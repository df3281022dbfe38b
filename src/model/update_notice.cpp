// The check for a newer version at start (see update_notice.h).
#include "model/update_notice.h"

#include "foundation/bytes.h"
#include "foundation/edge_encoding.h"
#include "foundation/http_client.h"
#include "foundation/numbers.h"
#include "model/window_helpers.h"

namespace lansong {
namespace {

constexpr double kOwnVersion = 7.1;

// The version file is a few bytes; a body that keeps coming is not one.
HttpLimits updateLimits(const HttpLimits& defaults) {
    HttpLimits limits = defaults;
    limits.connectTimeoutMs = 10000;
    limits.stallSeconds = 10;
    limits.maxBodyBytes = 1024;
    return limits;
}

}  // namespace

bool announcesNewerVersion(const Text& body) {
    return !body.empty() && numberOfText(body) - kOwnVersion > 0.0000001;
}

void runUpdateNotice(HttpClient& http, Host& host, Opener& opener, const Text& updateAddress,
                     const Text& downloadAddress) {
    if (updateAddress.empty()) return;
    // One try: the window waits for it at start, and the notice can wait for the next start.
    FetchOptions options = http.fetchOptions();
    options.limits = updateLimits(options.limits);
    options.retries = 0;
    const HttpResponse response = http.fetch(updateAddress, options);
    const Text body = response.succeeded() ? textOfBytes(response.body) : Text();
    if (!announcesNewerVersion(body)) return;
    showMessage(host, GBK_TEXT("请下载最新版本"));
    opener.openAddress(downloadAddress);
}

}  // namespace lansong
