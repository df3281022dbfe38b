// The record builder on any page: its 58 values, written as a CSV record, read back exactly by
// a reader of RFC 4180 (no more, no fewer fields, every value byte for byte).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "fuzz_support.h"
#include "package/csv_record.h"
#include "package/hyperlink_removal.h"
#include "package/item_record.h"

namespace {

// One record of RFC 4180: fields separated by commas; a field in double quotes may hold commas,
// CR, LF and doubled quotes; a field without them holds none of those. Nothing when the text is
// not exactly one such record.
std::optional<std::vector<std::string>> readRecord(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t p = 0;
    for (;;) {
        std::string field;
        if (p < text.size() && text[p] == '"') {
            ++p;
            for (;;) {
                if (p >= text.size()) return std::nullopt;  // no closing quote
                if (text[p] == '"') {
                    if (p + 1 < text.size() && text[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += text[p++];
            }
        } else {
            while (p < text.size() && text[p] != ',') {
                if (text[p] == '"' || text[p] == '\r' || text[p] == '\n') return std::nullopt;
                field += text[p++];
            }
        }
        fields.push_back(field);
        if (p == text.size()) return fields;
        if (text[p] != ',') return std::nullopt;  // something after a closing quote
        ++p;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lansong;
    const auto [page, address, description, script] = fuzz::partsOf<4>(data, size);

    ItemRecordHooks hooks;
    hooks.showStatus = [](const Text&) {};
    hooks.takeDescription = [&description = description] { return stripHyperlinks(description); };
    hooks.fetch = [&script = script](const Text&) { return bytesOfText(script); };
    hooks.storePicture = [](const Text&, const Text&) {};
    hooks.now = [] { return DateTime{2014, 3, 5, 8, 7, 9}; };
    const Text itemId = textBetween(address, "id=", "&");

    const RecordValues values = buildItemRecord({page, address, itemId}, hooks);
    FUZZ_CHECK(values.size() == static_cast<std::size_t>(kRecordColumns));
    const std::optional<std::vector<std::string>> fields = readRecord(csvRecord(values));
    FUZZ_CHECK(fields.has_value());
    FUZZ_CHECK(fields->size() == values.size());
    for (std::size_t i = 0; i < values.size(); ++i) FUZZ_CHECK((*fields)[i] == values[i].value);
    return 0;
}
