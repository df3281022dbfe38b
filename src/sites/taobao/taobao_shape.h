// Taobao's and Tmall's item pages as they are served today: UTF-8 HTML whose item data is one
// server-rendered object, `window.__ICE_APP_CONTEXT__`, with the item at
// `loaderData.home.data.res`; protocol-relative, sized picture addresses; the description a
// document of its own (`item.pcADescUrl` and its kin).
#pragma once

#include "sites/page_shape.h"

namespace lansong {

class TaobaoShape final : public PageShape {
public:
    std::string_view name() const override { return "taobao"; }
    bool holds(const Text& page) const override;
    // Declines (a plan without a shape) when the object holds no item.
    PagePlan read(Text& page, const PageReading& reading) const override;
    DescriptionDocument readDescription(const DescriptionPlan& description,
                                        const Text& body) const override;
};

const TaobaoShape& taobaoShape();

}  // namespace lansong
