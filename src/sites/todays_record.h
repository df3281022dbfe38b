// What today's shapes share in reading a data package record from the item's data: prices, the
// item's attributes (brand, model) wherever its data lists them, and the columns' entry lists,
// newest first as the old record holds them.
#pragma once

#include <string_view>

#include "foundation/text.h"
#include "sites/page_data.h"
#include "sites/page_plan.h"

namespace lansong::todays {

// A price as the data writes it, a range ("38.00-58.00", "38.00 - 58.00") at its lower end;
// empty when it is none.
Text lowerPrice(const Text& price);
// The lowest of the prices; empty when there is none.
Text lowestPrice(const TextList& prices);

// The value of the attribute named `label` (UTF-8, "品牌") anywhere in `data`: a field of that
// name, or an entry that names it ({"name": "品牌", "value": …} and its kin); empty when none.
Text attributeValue(const data::Json& data, std::string_view label);

// The record fields every today's page fills alike from what its shape read: the title (cleaned
// of the sites' marks), the pictures of the plan (its main pictures and property pictures, the
// latter with their values' "pid:vid"), the item's number, and the brand and model of its data.
void fillCommonFields(RecordFields& fields, const PagePlan& plan, const Text& title,
                      const data::Json& item, const TextList& propertyValues);

}  // namespace lansong::todays
