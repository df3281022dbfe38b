// The extension's one form of message read, and anything else refused whole (see
// extension_request.h).
#include "app/native_host/extension_request.h"

#include <nlohmann/json.hpp>

#include "model/instance_message.h"

namespace lansong {
namespace {

using Json = nlohmann::json;

// An object holding arrays of strings at most.
constexpr int kMaxDepth = 2;

const std::string kChromiumOrigin = "chrome-extension://" LANSONG_CHROMIUM_EXTENSION_ID "/";
const std::string kFirefoxId = LANSONG_FIREFOX_EXTENSION_ID;

std::optional<Json> strictObject(const std::string& json) {
    bool tooDeep = false;
    const Json::parser_callback_t depthGuard = [&tooDeep](int depth, Json::parse_event_t event,
                                                          Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth) {
            tooDeep = true;
        }
        return !tooDeep;
    };
    Json parsed = Json::parse(json, depthGuard, false);
    if (tooDeep || parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

bool onlyKeys(const Json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items()) {
        static_cast<void>(value);
        bool known = false;
        for (const std::string_view name : allowed) known = known || key == name;
        if (!known) return false;
    }
    return true;
}

std::optional<std::string> stringAt(const Json& object, const char* key, bool required) {
    const auto found = object.find(key);
    if (found == object.end()) return required ? std::nullopt : std::optional<std::string>("");
    if (!found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

bool isWebAddress(std::string_view address) {
    const bool web = address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
    if (!web || address.size() > kMaxChannelLineBytes) return false;
    for (const char c : address) {
        if (c <= ' ' || c > '~') return false;
    }
    return true;
}

std::optional<ExtensionRequest> parseExtensionRequest(const std::string& json) {
    const std::optional<Json> object = strictObject(json);
    if (!object) return std::nullopt;
    const std::optional<std::string> kind = stringAt(*object, "kind", true);
    const std::optional<std::string> url = stringAt(*object, "url", true);
    if (!kind || !url || !isWebAddress(*url)) return std::nullopt;
    ExtensionRequest request;
    request.url = *url;
    if (*kind == "page") {
        if (!onlyKeys(*object, {"kind", "url", "html", "description"})) return std::nullopt;
        const std::optional<std::string> html = stringAt(*object, "html", true);
        const std::optional<std::string> description = stringAt(*object, "description", false);
        if (!html || html->empty() || !description) return std::nullopt;
        request.kind = ExtensionRequest::Kind::page;
        request.html = *html;
        request.description = *description;
        return request;
    }
    if (*kind != "links" || !onlyKeys(*object, {"kind", "url", "items"})) return std::nullopt;
    const auto items = object->find("items");
    if (items == object->end() || !items->is_array() || items->empty() ||
        items->size() > kMaxChannelLines) {
        return std::nullopt;
    }
    request.kind = ExtensionRequest::Kind::links;
    for (const Json& item : *items) {
        if (!item.is_string() || !isWebAddress(item.get_ref<const std::string&>())) {
            return std::nullopt;
        }
        request.items.push_back(item.get<std::string>());
    }
    return request;
}

bool startedByExtension(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && arguments[0] == kChromiumOrigin) return true;
    return arguments.size() >= 2 && arguments[1] == kFirefoxId;
}

bool startedByBrowser(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && arguments[0].rfind("chrome-extension://", 0) == 0) return true;
    // Firefox: the manifest's path, then an extension's id.
    return arguments.size() >= 2 && arguments[0].size() > 5 &&
           arguments[0].compare(arguments[0].size() - 5, 5, ".json") == 0;
}

}  // namespace lansong
