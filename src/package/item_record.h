// The record of one item page: its 58 column values, from what the page's shape read of it
// (sites/page_plan.h, RecordFields) and the columns every record holds alike.
#pragma once

#include <functional>
#include <string>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/text.h"
#include "package/csv_record.h"
#include "package/package_pictures.h"
#include "sites/page_plan.h"

namespace lansong {

inline constexpr int kRecordColumns = 58;

// A body fetched for the record (the location script) and the type its answer named.
struct FetchedScript {
    Bytes body;
    std::string contentType;

    FetchedScript(Bytes bytes = Bytes(), std::string type = std::string())  // NOLINT: a body is one
        : body(std::move(bytes)), contentType(std::move(type)) {}
};

// What the builder needs from outside the page, so that it can run without a window or a
// network (benchmarks, tests).
struct ItemRecordHooks {
    // A status message, beginning with "）".
    std::function<void(const Text& message)> showStatus;
    // The description, once the links are stripped when the option says so. Asked for once,
    // after the price column.
    std::function<Text()> takeDescription;
    // The location script of a page that names one.
    std::function<FetchedScript(const Text& address)> fetch;
    StorePackagePicture storePicture;
    // The clock, read once for each of the two time columns.
    std::function<DateTime()> now;
};

// The 58 values, each marked quoted where the column always is. `itemId` is the item number the
// line's address gave (empty when the head took none).
RecordValues buildItemRecord(const RecordFields& fields, const Text& itemId,
                             const ItemRecordHooks& hooks);

// A page of the classic era, read and built in one step.
struct ItemRecordInput {
    const Text& pageText;  // every ")" already a double quote
    const Text& address;   // the item page line
    const Text& itemId;    // empty when the head took none
};
RecordValues buildItemRecord(const ItemRecordInput& input, const ItemRecordHooks& hooks);

}  // namespace lansong
