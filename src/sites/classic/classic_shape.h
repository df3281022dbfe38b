// Item pages as the classic era wrote them: GBK HTML with the picture addresses written
// out ("http…" up to a double quote), the description named by one of three markers, and the
// record's values found by the markers of classic_record.h. It takes any page, so it is tried
// last.
#pragma once

#include "sites/page_shape.h"

namespace lansong {

class ClassicShape final : public PageShape {
public:
    std::string_view name() const override { return "classic"; }
    bool holds(const Text& page) const override;
    // Makes every ")" of the page a double quote, as each of its readers sees it.
    PagePlan read(Text& page, const PageReading& reading) const override;
    DescriptionDocument readDescription(const DescriptionPlan& description,
                                        const Text& body) const override;
};

const ClassicShape& classicShape();

// Whether a page (its text with every ")" made a double quote) is one to harvest: it has a
// title that is not blank, or at least one picture address among its matches.
bool looksLikeItemPage(const Text& pageText, const TextList& pageMatches);

}  // namespace lansong
