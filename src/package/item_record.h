// The record of one item page: its 58 column values, found in the page by the markers the
// three kinds of page hold ("descUrl", "g_config.dynamicScript(", neither).
#pragma once

#include <functional>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "jobs/site_rules.h"
#include "package/csv_record.h"
#include "package/package_pictures.h"

namespace lansong {

inline constexpr int kRecordColumns = 58;

// What the builder needs from outside the page, so that it can run without a window or a
// network (benchmarks, tests).
struct ItemRecordHooks {
    // A status message, beginning with "）".
    std::function<void(const Text& message)> showStatus;
    // The description, once the links are stripped when the option says so. Asked for once,
    // after the price column.
    std::function<Text()> takeDescription;
    // The location script of "g_config.dynamicScript(" pages.
    std::function<Bytes(const Text& address)> fetch;
    StorePackagePicture storePicture;
    // The clock, read once for each of the two time columns.
    std::function<DateTime()> now;
};

struct ItemRecordInput {
    const Text& pageText;  // every ")" already a double quote
    const Text& address;   // the item page line
    const Text& itemId;    // empty when the head took none
};

// Whether the page and address give a record at all (checked around the first status text).
// The address's side is the site rules' isExportableAddress.
bool exportsRecord(const Text& pageText);

// The 58 values, each marked quoted where the column always is.
RecordValues buildItemRecord(const ItemRecordInput& input, const ItemRecordHooks& hooks);

// The columns taken from the page alone, for tests and the builder.
Text exportTitle(const Text& pageText);
Text locationText(const Text& pageText, const std::function<Bytes(const Text&)>& fetch);
Text priceText(const Text& pageText);
Text skuListText(const Text& pageText);
Text brandText(const Text& pageText);
Text modelText(const Text& pageText);
Text sellerNick(const Text& pageText, const Text& address);
Text subtitleText(const Text& pageText);

}  // namespace lansong
