// Once at start: asks the maker's server for the newest version number and, when it is above
// 7.1, tells the user and opens the download page.
#pragma once

#include "foundation/text.h"
#include "model/host.h"
#include "model/opener.h"

namespace lansong {

class HttpClient;

// The body announces a newer version when its leading number exceeds 7.1 by more than 1e-7.
bool announcesNewerVersion(const Text& body);

// Does nothing when `updateAddress` is empty. Blocks until the fetch returns; for this one fetch
// the transfer limits are tightened, so that a slow server can't hold the start for minutes.
void runUpdateNotice(HttpClient& http, Host& host, Opener& opener, const Text& updateAddress,
                     const Text& downloadAddress);

}  // namespace lansong
