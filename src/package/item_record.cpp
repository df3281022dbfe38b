// The 58 columns of an item's record (see item_record.h).
#include "package/item_record.h"

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/page_charset.h"
#include "package/location_split.h"
#include "sites/classic/classic_record.h"

namespace lansong {
namespace {

RecordValue bare(Text value) {
    return {std::move(value), false};
}
RecordValue quoted(Text value) {
    return {std::move(value), true};
}

// An empty string in the list still adds a column, which keeps the later ones in place.
void appendBare(RecordValues& values, std::initializer_list<const char*> fixed) {
    for (const char* value : fixed) values.push_back(bare(value));
}

Text locationOf(const RecordFields& fields, const ItemRecordHooks& hooks) {
    if (!fields.locationInScript) return fields.location;
    FetchedScript fetched = hooks.fetch(fields.locationScript);
    Text script = textOfBytes(fetched.body);
    readPageText(script, fetched.contentType);
    return fields.locationInScript(script);
}

}  // namespace

RecordValues buildItemRecord(const RecordFields& fields, const Text& itemId,
                             const ItemRecordHooks& hooks) {
    RecordValues values;
    values.reserve(kRecordColumns);

    values.push_back(quoted(fields.title));
    if (fields.namesCategory) {
        values.push_back(bare(fields.category));
        values.push_back(quoted(fields.shop));
        values.push_back(bare("0"));
    } else {
        appendBare(values, {"0", "0", "0"});
    }
    const Location location = splitLocation(locationOf(fields, hooks));
    values.push_back(quoted(location.province));
    values.push_back(quoted(location.city));
    values.push_back(bare("1"));
    values.push_back(bare(fields.price));

    const Text description = hooks.takeDescription();
    values.push_back(quoted("0"));
    appendBare(values, {"1000", "7", "2", "0.1", "0", "0.1", "0", "0", "1", "1"});
    values.push_back(quoted(timestampText(hooks.now())));
    values.push_back(quoted(description));

    PictureColumns pictures;
    if (fields.listsProperties) {
        hooks.showStatus(GBK_TEXT("）正在分析CSV数据包的主图及属性图中……"));
        for (const RecordPicture& picture : fields.propertyPictures)
            addPropertyPicture(picture, pictures, hooks.storePicture);
        values.push_back(quoted(fields.propertyValues));
    } else {
        values.push_back(quoted("1:0"));
    }
    for (std::size_t i = 0; i < fields.mainPictures.size(); ++i)
        addMainPicture(fields.mainPictures[i], static_cast<int>(i), pictures, hooks.storePicture);

    appendBare(values, {"0", "0"});
    values.push_back(quoted(timestampText(hooks.now())));
    values.push_back(quoted("200"));
    values.push_back(quoted(pictures.statusColumn()));
    values.push_back(bare("0"));
    values.push_back(quoted(pictures.pictureColumn()));
    values.push_back(quoted(Text()));
    values.push_back(quoted(fields.salesCombinations));
    values.push_back(quoted("20000"));
    values.push_back(quoted(fields.inputValues));
    values.push_back(quoted(fields.model));
    values.push_back(quoted(fields.listsProperties ? fields.propertyAliases : Text()));
    values.push_back(bare("0"));

    values.push_back(bare(itemId.empty() ? fields.numId : itemId));
    appendBare(values, {"0", "2"});
    values.push_back(bare(fields.sellerNick));
    appendBare(values, {"1", "20", "248", "", "", "0", "-1", "", "2", "", "", "1", ""});
    values.push_back(quoted(Text()));
    appendBare(values, {"", ";", "1"});
    values.push_back(quoted(fields.subtitle));
    return values;
}

RecordValues buildItemRecord(const ItemRecordInput& input, const ItemRecordHooks& hooks) {
    return buildItemRecord(classicRecordFields(input.pageText, input.address), input.itemId, hooks);
}

}  // namespace lansong
