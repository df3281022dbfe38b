// 1688's offer pages as they are served today: the offer's data in `window.context`
// (`result.data`, a module each: productTitle, gallery, description …), on older pages in
// `window.__INIT_DATA__` (the modules under `data`, or `globalData`); the description a script,
// `var offer_details={"content":…}`.
#pragma once

#include "sites/page_shape.h"

namespace lansong {

class AlibabaShape final : public PageShape {
public:
    std::string_view name() const override { return "alibaba"; }
    bool holds(const Text& page) const override;
    // Declines (a plan without a shape) when the data names no offer.
    PagePlan read(Text& page, const PageReading& reading) const override;
    DescriptionDocument readDescription(const DescriptionPlan& description,
                                        const Text& body) const override;
};

const AlibabaShape& alibabaShape();

}  // namespace lansong
