#include "package/item_record.h"

#include <string_view>
#include <vector>

#include "foundation/clock.h"
#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "jobs/site_rules.h"
#include "package/location_split.h"

namespace lansong {
namespace {

const Text kDescUrl = "descUrl";
const Text kDynamicScript = "g_config.dynamicScript(";
const Text kPropertyPiece = "<li data-value=\"";

bool contains(std::string_view text, const Text& needle) {
    return findText(text, needle) != -1;
}

RecordValue bare(Text value) {
    return {std::move(value), false};
}
RecordValue quoted(Text value) {
    return {std::move(value), true};
}

void appendBare(RecordValues& values, std::initializer_list<const char*> fixed) {
    for (const char* value : fixed) values.push_back(bare(value));
}

// A labelled value of the attribute list ("品牌:" ... "</li>"), without "&nbsp;", trimmed, and
// decoded when it is written as numeric references.
Text attributeValue(const Text& pageText, const Text& label) {
    const Text value = trimText(removeText(textBetween(pageText, label, "</li>"), "&nbsp;"));
    return contains(value, "&#") ? decodeNumericEntities(value) : value;
}

// The piece's text before its first double quote, or all of it.
Text beforeQuote(std::string_view piece) {
    const int at = findText(piece, "\"");
    return Text(at == -1 ? piece : piece.substr(0, static_cast<std::size_t>(at - 1)));
}

// The property value lists, newest entry first, and the property pictures of the pieces.
struct PropertyLists {
    Text values;
    Text aliases;
};

// The entries joined with the last one first: collected in page order and joined once, since
// putting each in front of the text so far would copy it again for every entry.
Text newestFirst(const TextList& entries) {
    std::size_t size = 0;
    for (const Text& entry : entries) size += entry.size();
    Text joined;
    joined.reserve(size);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) joined += *it;
    return joined;
}

PropertyLists propertyLists(const Text& pageText, const ItemRecordHooks& hooks,
                            PictureColumns& pictures) {
    // Looked at where they stand: the last piece runs to the page's end, and copies of the
    // pieces would hold the page twice.
    const std::vector<std::string_view> pieces = splitTextInPlace(pageText, kPropertyPiece);
    hooks.showStatus(GBK_TEXT("）正在分析CSV数据包的主图及属性图中……"));
    TextList values;
    TextList aliases;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        const Text value = beforeQuote(piece);
        values.push_back(value + ";");
        Text name;
        if (contains(piece, "title=")) {
            name = textBetween(piece, "title=\"", "\"");
        } else if (contains(piece, "<span>")) {
            name = textBetween(piece, "<span>", "</span>");
        }
        name = removeText(name, "\"");
        if (!name.empty()) aliases.push_back(value + ":" + name + ";");
        addPropertyPicture(piece, value, pictures, hooks.storePicture);
    }
    return {removeText(newestFirst(values), "title=;"), newestFirst(aliases)};
}

}  // namespace

bool exportsRecord(const Text& pageText) {
    return !contains(pageText, "price-title ladder-1");
}

Text exportTitle(const Text& pageText) {
    return titleWithoutSiteMarks(textBetween(pageText, "<title>", "</title>"));
}

Text locationText(const Text& pageText, const std::function<Bytes(const Text&)>& fetch) {
    if (contains(pageText, kDescUrl)) return textBetween(pageText, "region\" value=\"", "\"");
    if (contains(pageText, kDynamicScript)) {
        const Text script = textOfBytes(fetch(textBetween(pageText, "{var b=\"", "\"")));
        return textBetween(script, "location:'", "',");
    }
    return removeText(textBetween(pageText, "delivery-addr\">", "</span>"), " ");
}

Text priceText(const Text& pageText) {
    Text price;
    if (contains(pageText, kDescUrl)) {
        price = textBetween(pageText, "&yen;", "</span>");
    } else if (contains(pageText, kDynamicScript)) {
        price = textBetween(pageText, "tb-rmb-num\">", "</");
    } else if (contains(pageText, "\"price\">")) {
        price = textBetween(pageText, "\"price\">", "</");
    } else {
        return "0";
    }
    // A range gives its lower end.
    const int range = findText(price, " - ");
    return range == -1 ? price : leftText(price, range - 1);
}

Text skuListText(const Text& pageText) {
    if (!contains(pageText, "skuMap")) return Text();
    Text map = textBetween(pageText, "skuMap", "http://");
    map = removeText(map, " ");
    map = removeText(map, "\r\n");
    map = removeText(map, ";Hub");
    const TextList pieces = splitText(map, "\";");
    TextList entries;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const Text& piece = pieces[i];
        const int keyEnd = findText(piece, ";\"");
        const Text key = keyEnd == -1 ? piece : leftText(piece, keyEnd - 1);
        const Text price = textBetween(piece, "price\":\"", "\"");
        const Text stock = textBetween(piece, "stock\":", "}");
        entries.push_back(price + ":" + stock + "::" + key + ";");
    }
    return newestFirst(entries);
}

Text brandText(const Text& pageText) {
    if (!contains(pageText, GBK_TEXT("品牌:"))) return Text();
    return attributeValue(pageText, GBK_TEXT("品牌:"));
}

Text modelText(const Text& pageText) {
    if (!contains(pageText, GBK_TEXT("型号:"))) return Text();
    return attributeValue(pageText, GBK_TEXT("型号:"));
}

Text sellerNick(const Text& pageText, const Text& address) {
    if (!contains(pageText, "data-nick=\"")) return Text();
    const Text nick = trimText(removeText(textBetween(pageText, "data-nick=\"", "\""), "&nbsp;"));
    if (contains(nick, "%") && !isAlibabaAddress(address)) {
        return utf8ToGbk(bytesOfText(percentDecode(nick)));
    }
    return nick;
}

Text subtitleText(const Text& pageText) {
    Text subtitle;
    for (const Text& marker : {Text("<p class=\"tb-subtitle\">"), Text("<p>")}) {
        if (!contains(pageText, marker)) continue;
        subtitle = textBetween(pageText, marker, "</p>");
        subtitle = trimText(removeText(removeText(subtitle, "&nbsp;"), "\r\n"));
        break;
    }
    for (const char* blank : {" ", "\t", "\r\n"}) subtitle = removeText(subtitle, blank);
    return subtitle;
}

RecordValues buildItemRecord(const ItemRecordInput& input, const ItemRecordHooks& hooks) {
    const Text& page = input.pageText;
    RecordValues values;
    values.reserve(kRecordColumns);

    values.push_back(quoted(exportTitle(page)));
    if (contains(page, kDescUrl) || contains(page, kDynamicScript)) {
        values.push_back(bare(textBetween(page, "%5f", "&")));
        values.push_back(quoted(textBetween(page, "shopId=", ";")));
        values.push_back(bare("0"));
    } else {
        appendBare(values, {"0", "0", "0"});
    }
    const Location location = splitLocation(locationText(page, hooks.fetch));
    values.push_back(quoted(location.province));
    values.push_back(quoted(location.city));
    values.push_back(bare("1"));
    values.push_back(bare(priceText(page)));

    const Text description = hooks.takeDescription();
    values.push_back(quoted("0"));
    appendBare(values, {"1000", "7", "2", "0.1", "0", "0.1", "0", "0", "1", "1"});
    values.push_back(quoted(timestampText(hooks.now())));
    values.push_back(quoted(description));

    PictureColumns pictures;
    PropertyLists properties;
    if (contains(page, kPropertyPiece)) {
        properties = propertyLists(page, hooks, pictures);
        values.push_back(quoted(properties.values));
    } else {
        values.push_back(quoted("1:0"));
    }
    addMainPictures(page, pictures, hooks.storePicture);

    Text skuList = skuListText(page);
    Text inputValues = brandText(page);
    Text model = modelText(page);
    if (!model.empty()) inputValues += GBK_TEXT(";型号;") + model + ";";
    if (isAlibabaAddress(input.address)) {
        inputValues.clear();
        skuList.clear();
    }
    if (contains(model, "{")) model.assign(1, ' ');

    appendBare(values, {"0", "0"});
    values.push_back(quoted(timestampText(hooks.now())));
    values.push_back(quoted("200"));
    values.push_back(quoted(pictures.statusColumn()));
    values.push_back(bare("0"));
    values.push_back(quoted(pictures.pictureColumn()));
    values.push_back(quoted(Text()));
    values.push_back(quoted(skuList));
    values.push_back(quoted("20000"));
    values.push_back(quoted(inputValues));
    values.push_back(quoted(model));
    values.push_back(quoted(properties.aliases));
    values.push_back(bare("0"));

    values.push_back(bare(input.itemId));
    appendBare(values, {"0", "2"});
    values.push_back(bare(sellerNick(page, input.address)));
    appendBare(values, {"1", "20", "248", "", "", "0", "-1", "", "2", "", "", "1", ""});
    values.push_back(quoted(Text()));
    appendBare(values, {"", ";", "1"});
    values.push_back(quoted(subtitleText(page)));
    return values;
}

}  // namespace lansong
