// lansong-native-host: what the browser extension sends reaches the window through it. The
// browser starts it for each message and names the caller; a caller that is not the extension
// is refused. A page is saved as an MHTML file among the pages of the window's own
// (browser_pages.h) and handed over as a line; the item addresses of a page are handed over as
// lines. It answers the extension with what the window did, and runs nothing it was sent.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/instance_message.h"

namespace lansong {

using HandToWindow =
    std::function<std::optional<IntakeAnswer>(const std::string& message, std::string& error)>;

// One message of `in` answered on `out`; `arguments` are the browser's (without the program's
// name). 0 when the window took it, 1 when it was refused, 2 when no browser started the host.
int runNativeHost(const std::vector<std::string>& arguments, std::FILE* in, std::FILE* out,
                  std::FILE* err, const HandToWindow& handToWindow);

// The answer's JSON: {"ok":true,"state":"started"} or {"ok":false,"reason":…,"error":…}.
std::string answerJson(IntakeAnswer answer);
std::string refusalJson(const std::string& reason, const std::string& words);

}  // namespace lansong
