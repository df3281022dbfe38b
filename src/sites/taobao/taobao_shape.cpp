#include "sites/taobao/taobao_shape.h"

#include <optional>

#include "sites/description_documents.h"
#include "sites/page_data.h"
#include "sites/picture_addresses.h"
#include "sites/todays_pages.h"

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

std::vector<ValuePicture> valuePictures(const Json& props) {
    std::vector<ValuePicture> pictures;
    if (!props.is_array()) return pictures;
    for (const Json& prop : props) {
        const Json& values = at(prop, "values");
        if (!values.is_array()) continue;
        for (const Json& value : values) {
            const Text image = textOf(at(value, "image"));
            if (image.empty()) continue;
            pictures.push_back({textOf(at(prop, "name")), textOf(at(value, "name")), image});
        }
    }
    return pictures;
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
    addValuePictures(plan, valuePictures(at(res, "skuBase.props")), address);
    addVideos(plan, videoAddresses(at(res, "componentsVO.headImageVO.videos")), address);
    addVideos(plan, videoAddresses(at(item, "videos")), address);

    TextList documents;
    for (const std::string_view path : kDescriptions) documents.push_back(textOf(at(res, path)));
    plan.descriptions.push_back(documentDescription(documents, address));
    readSheetsAndRecord(page, reading, plan);
    return plan;
}

DescriptionDocument TaobaoShape::readDescription(const DescriptionPlan& description,
                                                 const Text& body) const {
    const Text documentAddress = description.addresses.empty() ? Text() : description.addresses.front();
    return htmlDescription(withoutDescriptionScript(body), documentAddress);
}

const TaobaoShape& taobaoShape() {
    static const TaobaoShape shape;
    return shape;
}

}  // namespace lansong
