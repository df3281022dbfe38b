// The data today's shop pages carry in one script: a JSON object assigned to a name
// ("window.__ICE_APP_CONTEXT__ = {…}"), read with nlohmann/json, and tolerant ways to take
// texts out of it (a missing or differently typed field is normal, and reads as nothing).
// Inside the sites floor only.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/text.h"

namespace lansong::data {

using Json = nlohmann::json;

// The object the page's script assigns to `name` (the first "name = {" or "name={"), with only
// the parts under `keep` (dotted paths from the object's root, array levels left out) kept; none
// when the page holds no such object or it is not JSON.
std::optional<Json> assignedObject(const Text& text, std::string_view name,
                                   std::initializer_list<std::string_view> keep);
// The JSON object that starts at the first "{" at or after byte `from` of `text`, whole.
std::optional<Json> objectFrom(const Text& text, std::size_t from);

// The value at a dotted path ("item.images"), or null.
const Json& at(const Json& value, std::string_view path);
// A string or a number as Text (GBK); empty for anything else.
Text textOf(const Json& value);
// The texts of an array's strings, or of the named field of its objects, in order.
TextList textsOf(const Json& array, std::string_view field = {});

}  // namespace lansong::data
