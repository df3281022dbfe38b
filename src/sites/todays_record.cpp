// What today's shapes share in reading a record (see todays_record.h).
#include "sites/todays_record.h"

#include <cstdlib>

#include "foundation/edge_encoding.h"
#include "sites/site_rules.h"

namespace lansong::todays {
namespace {

using data::Json;

constexpr int kDeepest = 16;

bool isLabel(const Json& value, std::string_view label) {
    return value.is_string() && value.get_ref<const std::string&>() == label;
}

// An entry's value: a text, or the first text of a list.
Text entryValue(const Json& value) {
    if (value.is_array()) {
        for (const Json& element : value) {
            const Text text = data::textOf(element);
            if (!text.empty()) return text;
        }
        return Text();
    }
    return data::textOf(value);
}

Text findAttribute(const Json& node, std::string_view label, int depth) {
    if (depth > kDeepest) return Text();
    if (node.is_object()) {
        const auto field = node.find(std::string(label));
        if (field != node.end()) {
            const Text value = entryValue(*field);
            if (!value.empty()) return value;
        }
        for (const char* name : {"name", "title", "key", "attrName", "propertyName"}) {
            const auto named = node.find(name);
            if (named == node.end() || !isLabel(*named, label)) continue;
            for (const char* content : {"value", "values", "text", "attrValue", "propertyValue"}) {
                const auto found = node.find(content);
                if (found == node.end()) continue;
                const Text value = entryValue(*found);
                if (!value.empty()) return value;
            }
        }
    }
    if (node.is_structured()) {
        for (const Json& child : node) {
            const Text value = findAttribute(child, label, depth + 1);
            if (!value.empty()) return value;
        }
    }
    return Text();
}

}  // namespace

Text lowerPrice(const Text& price) {
    Text lower = price.substr(0, price.find('-'));
    lower = trimText(lower);
    if (lower.empty() || lower.find_first_not_of("0123456789.") != Text::npos) return Text();
    return lower;
}

Text lowestPrice(const TextList& prices) {
    Text lowest;
    for (const Text& price : prices) {
        const Text lower = lowerPrice(price);
        if (lower.empty()) continue;
        if (lowest.empty() ||
            std::strtod(lower.c_str(), nullptr) < std::strtod(lowest.c_str(), nullptr))
            lowest = lower;
    }
    return lowest;
}

Text attributeValue(const Json& data, std::string_view label) {
    return findAttribute(data, label, 0);
}

void fillCommonFields(RecordFields& fields, const PagePlan& plan, const Text& title,
                      const Json& item, const TextList& propertyValues) {
    fields.title = titleWithoutSiteMarks(title);
    fields.numId = plan.itemNumber;
    for (const PlannedPicture& picture : plan.mainPictures)
        fields.mainPictures.push_back({picture.address, picture.address, Text()});
    for (std::size_t i = 0; i < plan.propertyPictures.size() && i < propertyValues.size(); ++i) {
        const PlannedPicture& picture = plan.propertyPictures[i];
        fields.propertyPictures.push_back({picture.address, picture.address, propertyValues[i]});
    }
    const Text brand = attributeValue(item, "品牌");
    const Text model = attributeValue(item, "型号");
    fields.inputValues = brand;
    if (!model.empty()) fields.inputValues += GBK_TEXT(";型号;") + model + ";";
    fields.model = model.find('{') != Text::npos ? Text(1, ' ') : model;
}

}  // namespace lansong::todays
