// The shape of today's 1688 offer pages (see alibaba_shape.h).
#include "sites/alibaba/alibaba_shape.h"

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

constexpr std::string_view kContext = "window.context";
constexpr std::string_view kInitData = "window.__INIT_DATA__";

// A module of the offer's data by its name.
struct Modules {
    const Json* modules = nullptr;   // result.data, or __INIT_DATA__'s data
    const Json* fallback = nullptr;  // __INIT_DATA__'s globalData

    const Json& operator()(std::string_view path) const {
        static const Json none;
        if (modules != nullptr) {
            const Json& found = at(*modules, path);
            if (!found.is_null()) return found;
        }
        return fallback != nullptr ? at(*fallback, path) : none;
    }
};

// A gallery entry is an address, or an object with one.
TextList galleryAddresses(const Json& list) {
    TextList addresses;
    if (!list.is_array()) return addresses;
    for (const Json& entry : list) {
        Text address;
        if (entry.is_object()) {
            for (const char* field : {"fullPathImageURI", "imageURI", "originalImageURI", "url"}) {
                address = textOf(at(entry, field));
                if (!address.empty()) break;
            }
        } else {
            address = textOf(entry);
        }
        if (!address.empty()) addresses.push_back(std::move(address));
    }
    return addresses;
}

TextList videoAddresses(const Json& video) {
    if (video.is_string()) return {textOf(video)};
    if (!video.is_object()) return {};
    for (const char* field : {"videoUrl", "url", "videoURL", "playUrl"}) {
        Text address = textOf(at(video, field));
        if (!address.empty()) return {address};
    }
    return {};
}

// Every "price" the sales combinations name (a list, or a map keyed by the combination).
void collectPrices(const Json& node, TextList& prices, int depth = 0) {
    if (depth > 8) return;
    if (node.is_object()) {
        for (const char* field : {"price", "discountPrice"}) {
            const auto found = node.find(field);
            if (found != node.end() && !found->is_structured()) prices.push_back(textOf(*found));
        }
    }
    if (node.is_structured()) {
        for (const Json& child : node) collectPrices(child, prices, depth + 1);
    }
}

Text firstText(const Modules& modules, std::initializer_list<std::string_view> paths) {
    for (const std::string_view path : paths) {
        Text text = textOf(modules(path));
        if (!text.empty()) return text;
    }
    return Text();
}

RecordFields recordOf(const Modules& modules, const PagePlan& plan, const Text& address) {
    RecordFields fields;
    static const Json none;
    todays::fillCommonFields(fields, plan, plan.title,
                             modules.modules != nullptr ? *modules.modules : none, {});
    if (modules.fallback != nullptr && fields.model.empty()) {
        fields.model = todays::attributeValue(*modules.fallback, "型号");
    }
    fields.exportsForAddress = isExportableAddress(address) || !plan.itemNumber.empty();
    TextList prices;
    collectPrices(modules("mainPrice.fields.finalPriceModel.tradeWithoutPromotion.skuMapOriginal"),
                  prices);
    fields.price = todays::lowestPrice(prices);
    if (fields.price.empty()) {
        fields.price = todays::lowerPrice(firstText(
            modules, {"mainPrice.fields.finalPriceModel.tradeWithoutPromotion.offerMinPrice",
                      "mainPrice.fields.priceModel.currentPrices.0.price"}));
    }
    if (fields.price.empty()) fields.price = "0";
    fields.location = firstText(modules, {"shippingServices.fields.deliveryFrom",
                                          "logistics.fields.location", "deliveryFrom"});
    fields.sellerNick =
        firstText(modules, {"sellerLoginId", "loginId", "sellerNick", "shopInfo.fields.loginId"});
    // As on any 1688 page: no brand, model or sales combinations in their columns; the model's
    // own column stays.
    fields.inputValues.clear();
    fields.salesCombinations.clear();
    return fields;
}

}  // namespace

bool AlibabaShape::holds(const Text& page) const {
    return page.find(kContext) != Text::npos || page.find(kInitData) != Text::npos;
}

PagePlan AlibabaShape::read(Text& page, const PageReading& reading) const {
    std::optional<Json> data = data::assignedObject(page, kContext, {"result.data"});
    Modules modules;
    if (data && at(*data, "result.data").is_object()) {
        modules.modules = &at(*data, "result.data");
    } else {
        data = data::assignedObject(page, kInitData, {"data", "globalData"});
        if (data) {
            modules.modules = &at(*data, "data");
            modules.fallback = &at(*data, "globalData");
        }
    }
    const Text title = textOf(modules("productTitle.fields.title"));
    const TextList pictures = galleryAddresses(modules("gallery.fields.offerImgList"));
    if (title.empty() && pictures.empty()) return PagePlan{};

    const Text& address = reading.address;
    PagePlan plan;
    plan.shape = this;
    plan.looksLikeItem = true;
    for (const char* field : {"offerId", "productTitle.fields.offerId", "gallery.fields.offerId"}) {
        plan.itemNumber = textOf(modules(field));
        if (!plan.itemNumber.empty()) break;
    }
    plan.titled = !title.empty() || findText(page, "<title>") != -1;
    plan.title = !title.empty() ? title : textBetween(page, "<title>", "</title>");
    addGalleryPictures(plan, pictures, address);
    addVideos(plan, videoAddresses(modules("gallery.fields.video")), address);

    plan.descriptions.push_back(
        documentDescription({textOf(modules("description.fields.detailUrl"))}, address));
    if (reading.styleSheets) readStyleSheets(page, plan);
    if (reading.record) plan.record = recordOf(modules, plan, address);
    return plan;
}

DescriptionDocument AlibabaShape::readDescription(const DescriptionPlan& description,
                                                  const Text& body) const {
    const Text documentAddress =
        description.addresses.empty() ? Text() : description.addresses.front();
    return htmlDescription(offerDetailsHtml(body), documentAddress);
}

const AlibabaShape& alibabaShape() {
    static const AlibabaShape shape;
    return shape;
}

}  // namespace lansong
