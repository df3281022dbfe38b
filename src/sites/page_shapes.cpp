// The registry of page shapes, in the order they are tried: a shape that recognises today's
// pages by their data comes before the one that takes any page.
#include "foundation/regex_find.h"
#include "sites/alibaba/alibaba_shape.h"
#include "sites/classic/classic_shape.h"
#include "sites/page_shape.h"
#include "sites/taobao/taobao_shape.h"

namespace lansong {

bool PagePlan::namesDownloads() const {
    if (!mainPictures.empty() || !propertyPictures.empty() || !videos.empty() ||
        !styleSheets.empty()) {
        return true;
    }
    for (const DescriptionPlan& description : descriptions) {
        if (description.runs && !description.addresses.empty()) return true;
    }
    return false;
}

const std::vector<const PageShape*>& pageShapes() {
    static const std::vector<const PageShape*> shapes = {
        &taobaoShape(),
        &alibabaShape(),
        &classicShape(),
    };
    return shapes;
}

const PageShape& shapeOf(const Text& page) {
    for (const PageShape* shape : pageShapes()) {
        if (shape->holds(page)) return *shape;
    }
    return classicShape();
}

PagePlan readItemPage(Text& page, const PageReading& reading) {
    for (const PageShape* shape : pageShapes()) {
        if (!shape->holds(page)) continue;
        PagePlan plan = shape->read(page, reading);
        if (plan.shape != nullptr) return plan;  // else it declined: the data holds no item
    }
    return classicShape().read(page, reading);
}

bool holdsUnreadPictures(const Text& page) {
    static const Text pattern =
        "(?<![A-Za-z:])(?:\\\\?/|\\\\u002[Ff]){2}[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+(?::[0-9]+)?"
        "(?:\\\\?/|\\\\u002[Ff])[^\"'\\s<>()]*?\\.(?:jpe?g|png|gif|webp)";
    return regexFindsAny(pattern, page);
}

}  // namespace lansong
