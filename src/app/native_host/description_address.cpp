// The address under which a saved page's description part is filed (see
// description_address.h).
#include "app/native_host/description_address.h"

#include "foundation/edge_encoding.h"
#include "sites/page_shape.h"

namespace lansong {

std::string descriptionAddressOf(const std::string& pageAddress, const std::string& html) {
    Text page = textOfUtf8(html);
    const Text address = textOfUtf8(pageAddress);
    const PagePlan plan = readItemPage(page, PageReading{address});
    for (const DescriptionPlan& description : plan.descriptions) {
        if (description.runs && !description.addresses.empty()) {
            return utf8OfText(description.addresses.front());
        }
    }
    return {};
}

}  // namespace lansong
