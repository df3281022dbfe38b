// What the browser extension sends, in the one form it has: a page as the user sees it, or the
// item addresses of a page. Anything else is refused whole.
//
//   {"kind": "page", "url": ADDRESS, "html": HTML, "description": HTML}   (description optional)
//   {"kind": "links", "url": ADDRESS, "items": [ADDRESS, ...]}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lansong {

struct ExtensionRequest {
    enum class Kind { page, links };
    Kind kind = Kind::page;
    std::string url;                 // the page's address
    std::string html;                // a page's document, after its scripts ran
    std::string description;         // the description as the page shows it; empty when not loaded
    std::vector<std::string> items;  // the item addresses of a links request, in page order
};

// The request of a message, or nullopt for anything else.
std::optional<ExtensionRequest> parseExtensionRequest(const std::string& json);

// An http or https address of printable ASCII, as browsers write them, not too long.
bool isWebAddress(std::string_view address);

// Whether the host was started by the extension: the Chromium family names the caller's origin
// first, Firefox the host's manifest and then the extension's id.
bool startedByExtension(const std::vector<std::string>& arguments);
// Whether it was started by a browser for any extension (one that is not ours is refused).
bool startedByBrowser(const std::vector<std::string>& arguments);

}  // namespace lansong
