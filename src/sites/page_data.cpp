// Finding a page's data object and taking texts out of it (see page_data.h).
#include "sites/page_data.h"

#include <string>

#include "foundation/edge_encoding.h"

namespace lansong::data {
namespace {

// Where the object that starts at `open` (a "{") ends, one past its "}"; npos when it does not.
std::size_t objectEnd(const Text& text, std::size_t open) {
    int depth = 0;
    bool inString = false;
    for (std::size_t p = open; p < text.size(); ++p) {
        const char c = text[p];
        if (inString) {
            if (c == '\\') {
                ++p;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return p + 1;
        }
    }
    return Text::npos;
}

bool onPath(const std::vector<std::string>& keys, std::size_t depth,
            std::initializer_list<std::string_view> keep) {
    std::string path;
    for (std::size_t i = 0; i < depth && i < keys.size(); ++i) {
        if (keys[i].empty()) continue;  // an array's level
        if (!path.empty()) path += '.';
        path += keys[i];
    }
    for (const std::string_view kept : keep) {
        const std::size_t common = std::min(path.size(), kept.size());
        if (path.compare(0, common, kept.substr(0, common)) != 0) continue;
        // A step on the way to a kept part, or inside one.
        if (path.size() <= kept.size() ? (path.size() == kept.size() || kept[path.size()] == '.')
                                       : path[kept.size()] == '.') {
            return true;
        }
    }
    return false;
}

std::optional<Json> parsed(const Text& text, std::size_t open,
                           std::initializer_list<std::string_view> keep) {
    const std::size_t end = objectEnd(text, open);
    if (end == Text::npos) return std::nullopt;
    // The page is Text by now; the parser reads UTF-8.
    const std::string utf8 = utf8OfText(text.substr(open, end - open));
    std::vector<std::string> keys;
    const Json::parser_callback_t filter = [&keys, keep](int depth, Json::parse_event_t event,
                                                         Json& value) {
        if (event != Json::parse_event_t::key || keep.size() == 0) return true;
        const auto level = static_cast<std::size_t>(depth);
        keys.resize(level);
        keys[level - 1] = value.get<std::string>();
        return onPath(keys, level, keep);
    };
    Json object = Json::parse(utf8, filter, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    return object;
}

}  // namespace

std::optional<Json> assignedObject(const Text& text, std::string_view name,
                                   std::initializer_list<std::string_view> keep) {
    for (std::size_t at = text.find(name); at != Text::npos; at = text.find(name, at + 1)) {
        std::size_t p = at + name.size();
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        if (p >= text.size() || text[p] != '=') continue;
        ++p;
        while (p < text.size() &&
               (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) {
            ++p;
        }
        if (p >= text.size() || text[p] != '{') continue;
        if (std::optional<Json> object = parsed(text, p, keep)) return object;
    }
    return std::nullopt;
}

std::optional<Json> objectFrom(const Text& text, std::size_t from) {
    const std::size_t open = text.find('{', from);
    if (open == Text::npos) return std::nullopt;
    return parsed(text, open, {});
}

const Json& at(const Json& value, std::string_view path) {
    static const Json null;
    const Json* current = &value;
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string key(path.substr(0, dot));
        if (!current->is_object()) return null;
        const auto found = current->find(key);
        if (found == current->end()) return null;
        current = &*found;
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
    return *current;
}

Text textOf(const Json& value) {
    if (value.is_string()) return textOfUtf8(value.get_ref<const std::string&>());
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float()) {
        std::string number = value.dump();
        return number;
    }
    return Text();
}

TextList textsOf(const Json& array, std::string_view field) {
    TextList texts;
    if (!array.is_array()) return texts;
    for (const Json& element : array) {
        const Text text =
            element.is_object() && !field.empty() ? textOf(at(element, field)) : textOf(element);
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

}  // namespace lansong::data
