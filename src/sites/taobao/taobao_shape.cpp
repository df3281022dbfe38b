// The shape of today's Taobao and Tmall item pages (see taobao_shape.h).
#include "sites/taobao/taobao_shape.h"

#include <optional>

#include "sites/description_documents.h"
#include "sites/page_data.h"
#include "sites/picture_addresses.h"
#include "sites/picture_rules.h"
#include "sites/site_rules.h"
#include "sites/todays_pages.h"
#include "sites/todays_record.h"

namespace lansong {
namespace {

using data::at;
using data::Json;
using data::textOf;
using data::textsOf;

constexpr std::string_view kObject = "__ICE_APP_CONTEXT__";
constexpr std::string_view kItemData = "loaderData.home.data.res";

// The description documents, in the order they are tried.
constexpr std::string_view kDescriptions[] = {"item.pcADescUrl", "item.taobaoPcDescUrl",
                                              "item.taobaoDescUrl", "item.moduleDescUrl"};

// A video is an address, or an object with one.
TextList videoAddresses(const Json& videos) {
    TextList addresses;
    if (!videos.is_array()) return addresses;
    for (const Json& video : videos) {
        Text address = video.is_object() ? textOf(at(video, "url")) : textOf(video);
        if (address.empty() && video.is_object()) address = textOf(at(video, "videoUrl"));
        if (!address.empty()) addresses.push_back(std::move(address));
    }
    return addresses;
}

// Each property value of the item, with its picture when it has one.
std::vector<ValuePicture> propertyValues(const Json& props) {
    std::vector<ValuePicture> values;
    if (!props.is_array()) return values;
    for (const Json& prop : props) {
        const Json& list = at(prop, "values");
        if (!list.is_array()) continue;
        for (const Json& value : list) {
            values.push_back({textOf(at(prop, "name")), textOf(at(value, "name")),
                              textOf(at(value, "image")),
                              textOf(at(prop, "pid")) + ":" + textOf(at(value, "vid"))});
        }
    }
    return values;
}

std::vector<ValuePicture> withPictures(const std::vector<ValuePicture>& values) {
    std::vector<ValuePicture> pictures;
    for (const ValuePicture& value : values) {
        if (!value.address.empty()) pictures.push_back(value);
    }
    return pictures;
}

Text firstTextOf(const Json& data, std::initializer_list<std::string_view> paths) {
    for (const std::string_view path : paths) {
        Text text = textOf(at(data, path));
        if (!text.empty()) return text;
    }
    return Text();
}

// A sales combination's price, or the item's when it has none of its own.
Text priceOf(const Json& info) {
    return todays::lowerPrice(firstTextOf(info, {"price.priceText", "price.priceMoney", "price"}));
}

RecordFields recordOf(const Json& res, const PagePlan& plan,
                      const std::vector<ValuePicture>& values, const TextList& pictureValues,
                      const Text& title, const Text& address) {
    const Json& item = at(res, "item");
    RecordFields fields;
    todays::fillCommonFields(fields, plan, title, res, pictureValues);
    fields.exportsForAddress = isExportableAddress(address) || !plan.itemNumber.empty();

    const Text category = firstTextOf(item, {"categoryId", "cid", "rootCategoryId"});
    const Text shop = firstTextOf(res, {"seller.shopId", "item.shopId"});
    fields.namesCategory = !category.empty() || !shop.empty();
    fields.category = category.empty() ? Text("0") : category;
    fields.shop = shop.empty() ? Text("0") : shop;
    fields.location = firstTextOf(
        res, {"componentsVO.deliveryVO.deliveryFromAddr", "componentsVO.deliveryVO.deliverFromAddr",
              "componentsVO.deliveryVO.areaName", "item.location", "seller.location"});

    // The lowest price of the sales combinations, else the item's own ("0").
    const Json& prices = at(res, "skuCore.sku2info");
    TextList combinations;
    if (prices.is_object()) {
        for (const auto& [key, info] : prices.items()) {
            if (key != "0") combinations.push_back(priceOf(info));
        }
    }
    fields.price = todays::lowestPrice(combinations);
    if (fields.price.empty()) fields.price = priceOf(at(prices, "0"));
    if (fields.price.empty()) fields.price = "0";

    fields.listsProperties = !values.empty();
    TextList valueEntries;
    TextList aliasEntries;
    for (const ValuePicture& value : values) {
        valueEntries.push_back(value.valueId + ";");
        if (!value.value.empty()) aliasEntries.push_back(value.valueId + ":" + value.value + ";");
    }
    fields.propertyValues = newestFirst(valueEntries);
    fields.propertyAliases = newestFirst(aliasEntries);

    TextList skuEntries;
    const Json& skus = at(res, "skuBase.skus");
    if (skus.is_array()) {
        for (const Json& sku : skus) {
            const Text path = textOf(at(sku, "propPath"));
            if (path.empty()) continue;
            const Json& info =
                prices.is_object() ? at(prices, std::string(textOf(at(sku, "skuId")))) : prices;
            skuEntries.push_back(priceOf(info) + ":" + textOf(at(info, "quantity")) + "::" + path +
                                 ";");
        }
    }
    fields.salesCombinations = newestFirst(skuEntries);
    fields.sellerNick = firstTextOf(res, {"seller.sellerNick", "seller.nick", "seller.shopName"});
    fields.subtitle = firstTextOf(item, {"subtitle", "subTitle"});
    return fields;
}

}  // namespace

bool TaobaoShape::holds(const Text& page) const {
    return page.find(kObject) != Text::npos;
}

PagePlan TaobaoShape::read(Text& page, const PageReading& reading) const {
    const std::optional<Json> context = data::assignedObject(page, kObject, {kItemData});
    static const Json none;
    const Json& res = context ? at(*context, kItemData) : none;
    const Json& item = at(res, "item");
    if (!item.is_object()) return PagePlan{};

    const Text& address = reading.address;
    PagePlan plan;
    plan.shape = this;
    plan.looksLikeItem = true;
    plan.itemNumber = textOf(at(item, "itemId"));
    const Text title = textOf(at(item, "title"));
    plan.titled = !title.empty() || findText(page, "<title>") != -1;
    plan.title = !title.empty() ? title : textBetween(page, "<title>", "</title>");

    addGalleryPictures(plan, textsOf(at(item, "images")), address);
    addGalleryPictures(plan, textsOf(at(res, "componentsVO.headImageVO.images")), address);
    const std::vector<ValuePicture> values = propertyValues(at(res, "skuBase.props"));
    const TextList pictureValues = addValuePictures(plan, withPictures(values), address);
    addVideos(plan, videoAddresses(at(res, "componentsVO.headImageVO.videos")), address);
    addVideos(plan, videoAddresses(at(item, "videos")), address);

    TextList documents;
    for (const std::string_view path : kDescriptions) documents.push_back(textOf(at(res, path)));
    plan.descriptions.push_back(documentDescription(documents, address));
    if (reading.styleSheets) readStyleSheets(page, plan);
    if (reading.record)
        plan.record = recordOf(res, plan, values, pictureValues, plan.title, address);
    return plan;
}

DescriptionDocument TaobaoShape::readDescription(const DescriptionPlan& description,
                                                 const Text& body) const {
    const Text documentAddress =
        description.addresses.empty() ? Text() : description.addresses.front();
    return htmlDescription(withoutDescriptionScript(body), documentAddress);
}

const TaobaoShape& taobaoShape() {
    static const TaobaoShape shape;
    return shape;
}

}  // namespace lansong
