// What today's shapes share once they have their data (see todays_pages.h).
#include "sites/todays_pages.h"

#include <map>
#include <set>

#include "foundation/numbers.h"
#include "sites/picture_addresses.h"
#include "sites/picture_rules.h"

namespace lansong {
namespace {

bool isNumber(const Text& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == Text::npos;
}

}  // namespace

Text safeName(const Text& name) {
    return replaceText(replaceText(name, "/", " "), "\\", " ");
}

void addGalleryPictures(PagePlan& plan, const TextList& addresses, const Text& pageAddress) {
    std::set<Text> taken;
    for (const PlannedPicture& picture : plan.mainPictures) taken.insert(picture.address);
    for (const Text& address : addresses) {
        const Text original = originalPicture(absoluteAddress(address, pageAddress));
        if (!namesPicture(original) || !taken.insert(original).second) continue;
        plan.mainPictures.push_back({original, originalExtension(original), Text()});
    }
}

TextList addValuePictures(PagePlan& plan, const std::vector<ValuePicture>& pictures,
                          const Text& pageAddress) {
    TextList added;
    std::map<Text, int> uses;
    for (const ValuePicture& picture : pictures) ++uses[safeName(picture.value)];
    std::set<Text> names;
    for (const ValuePicture& picture : pictures) {
        const Text original = originalPicture(absoluteAddress(picture.address, pageAddress));
        if (!namesPicture(original)) continue;
        const Text extension = originalExtension(original);
        Text base = safeName(picture.value);
        if (base.empty() || uses[base] > 1 || isNumber(base))
            base = safeName(picture.property) + "-" + base;
        Text name = base + extension;
        for (int n = 2; !names.insert(asciiLowered(name)).second; ++n)
            name = base + textOfInt(n) + extension;
        plan.propertyPictures.push_back({original, extension, name});
        added.push_back(picture.valueId);
    }
    return added;
}

void addVideos(PagePlan& plan, const TextList& addresses, const Text& pageAddress) {
    std::set<Text> taken(plan.videos.begin(), plan.videos.end());
    for (const Text& address : addresses) {
        const Text absolute = absoluteAddress(address, pageAddress);
        if (absolute.empty() || !taken.insert(absolute).second) continue;
        plan.videos.push_back(absolute);
    }
}

DescriptionPlan documentDescription(const TextList& addresses, const Text& pageAddress) {
    DescriptionPlan description;
    description.runs = true;
    for (const Text& address : addresses) {
        if (!address.empty())
            description.addresses.push_back(absoluteAddress(address, pageAddress));
    }
    description.naming = DescriptionNaming::byPicture;
    description.carriesSavedPage = true;
    description.progressBeforePictures = 25;
    description.progressAfter = 70;
    return description;
}

}  // namespace lansong
