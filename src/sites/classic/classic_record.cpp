// The record's values of a classic page, found by its markers (see classic_record.h).
#include "sites/classic/classic_record.h"

#include <string_view>
#include <vector>

#include "foundation/edge_encoding.h"
#include "foundation/encodings.h"
#include "foundation/page_charset.h"
#include "sites/site_rules.h"

namespace lansong {
namespace {

const Text kDescUrl = "descUrl";
const Text kDynamicScript = "g_config.dynamicScript(";
const Text kPropertyPiece = "<li data-value=\"";

bool contains(std::string_view text, const Text& needle) {
    return findText(text, needle) != -1;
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
void readPropertyList(const Text& pageText, RecordFields& fields) {
    // Looked at where they stand: the last piece runs to the page's end, and copies of the
    // pieces would hold the page twice.
    const std::vector<std::string_view> pieces = splitTextInPlace(pageText, kPropertyPiece);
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
        for (RecordPicture& picture : classicPropertyPicture(piece, value))
            fields.propertyPictures.push_back(std::move(picture));
    }
    fields.propertyValues = removeText(newestFirst(values), "title=;");
    fields.propertyAliases = newestFirst(aliases);
}

struct MainPictureForm {
    const char* marker;  // the page holds this thumbnail ending
    const char* regionFrom;
    const char* separator;  // each piece after the first is one picture
    const char* addressPrefix;
    const char* addressSuffix;
};

// Tried in this order; the first whose marker the page holds is used.
const MainPictureForm kMainPictureForms[] = {
    {"_60x60q90.jpg", "tb-selected", "http://", "http://", ""},
    {"_50x50.jpg", "tb-selected", "http://", "http://", ""},
    {".64x64.jpg", "nav nav-tabs fd-clr", "<img src=\"", "", ".jpg"},
};

// The piece up to its first `marker`, or the whole piece.
Text pieceBefore(const Text& piece, const Text& marker) {
    const int at = findText(piece, marker);
    return at == -1 ? piece : leftText(piece, at - 1);
}

Text locationInScript(const Text& script) {
    return textBetween(script, "location:'", "',");
}

// Where the item ships from: written in the page, or in a script the page names.
void readLocation(const Text& page, RecordFields& fields) {
    if (contains(page, kDescUrl)) {
        fields.location = textBetween(page, "region\" value=\"", "\"");
    } else if (contains(page, kDynamicScript)) {
        fields.locationScript = textBetween(page, "{var b=\"", "\"");
        fields.locationInScript = locationInScript;
    } else {
        fields.location = removeText(textBetween(page, "delivery-addr\">", "</span>"), " ");
    }
}

}  // namespace

bool exportsRecord(const Text& pageText) {
    return !contains(pageText, "price-title ladder-1");
}

Text exportTitle(const Text& pageText) {
    return titleWithoutSiteMarks(textBetween(pageText, "<title>", "</title>"));
}

Text locationText(const Text& pageText, const std::function<Bytes(const Text&)>& fetch) {
    RecordFields fields;
    readLocation(pageText, fields);
    if (!fields.locationInScript) return fields.location;
    Text script = textOfBytes(fetch(fields.locationScript));
    readPageText(script, "");
    return fields.locationInScript(script);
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

std::vector<RecordPicture> classicPropertyPicture(std::string_view piece, const Text& value) {
    if (findText(piece, "background:url(") == -1) return {};
    Text address = textBetween(piece, "background:url(", "\"");
    address = removeText(address, "_30x30.jpg");
    address = removeText(address, "_30x30q90.jpg");
    if (address.empty()) return {};
    return {RecordPicture{address, address, value}};
}

std::vector<RecordPicture> classicMainPictures(const Text& pageText) {
    std::vector<RecordPicture> pictures;
    for (const MainPictureForm& form : kMainPictureForms) {
        if (findText(pageText, form.marker) == -1) continue;
        const Text region = textBetween(pageText, form.regionFrom, "</ul>");
        const TextList pieces = splitText(region, form.separator);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const Text part = pieceBefore(pieces[i], form.marker);
            pictures.push_back(
                RecordPicture{form.addressPrefix + part + form.addressSuffix, part, Text()});
        }
        break;
    }
    return pictures;
}

RecordFields classicRecordFields(const Text& page, const Text& address) {
    RecordFields fields;
    fields.exports = exportsRecord(page);
    fields.exportsForAddress = isExportableAddress(address);
    fields.title = exportTitle(page);
    fields.namesCategory = contains(page, kDescUrl) || contains(page, kDynamicScript);
    if (fields.namesCategory) {
        fields.category = textBetween(page, "%5f", "&");
        fields.shop = textBetween(page, "shopId=", ";");
    }
    readLocation(page, fields);
    fields.price = priceText(page);
    fields.listsProperties = contains(page, kPropertyPiece);
    if (fields.listsProperties) readPropertyList(page, fields);
    fields.mainPictures = classicMainPictures(page);

    fields.salesCombinations = skuListText(page);
    fields.inputValues = brandText(page);
    fields.model = modelText(page);
    if (!fields.model.empty()) fields.inputValues += GBK_TEXT(";型号;") + fields.model + ";";
    if (isAlibabaAddress(address)) {
        fields.inputValues.clear();
        fields.salesCombinations.clear();
    }
    if (contains(fields.model, "{")) fields.model.assign(1, ' ');
    fields.sellerNick = sellerNick(page, address);
    fields.subtitle = subtitleText(page);
    return fields;
}

}  // namespace lansong
