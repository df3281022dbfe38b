// What a data package record takes from a page of the classic era, found by the markers
// its three kinds of page hold ("descUrl", "g_config.dynamicScript(", neither).
#pragma once

#include <functional>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

// The page's record fields; `pageText` has every ")" already a double quote.
RecordFields classicRecordFields(const Text& pageText, const Text& address);

// Whether the page gives a record at all (no ladder price).
bool exportsRecord(const Text& pageText);

// The columns taken from the page alone.
Text exportTitle(const Text& pageText);
// The location as the page writes it, or as its location script does (fetched through `fetch`).
Text locationText(const Text& pageText, const std::function<Bytes(const Text&)>& fetch);
Text priceText(const Text& pageText);
Text skuListText(const Text& pageText);
Text brandText(const Text& pageText);
Text modelText(const Text& pageText);
Text sellerNick(const Text& pageText, const Text& address);
Text subtitleText(const Text& pageText);

// The gallery thumbnails of the record, in the first of the three page forms that the page holds.
std::vector<RecordPicture> classicMainPictures(const Text& pageText);
// The picture in a property piece's "background:url(" style, if any, under the piece's value.
std::vector<RecordPicture> classicPropertyPicture(std::string_view piece, const Text& value);

}  // namespace lansong
