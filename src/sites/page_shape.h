// Page shapes: each knows one way the shop sites write an item page, says whether a page is
// written that way (by what it holds, never by its host), and reads it into a plan (page_plan.h).
// They only read text: nothing here fetches or writes. The registry tries them in order, the
// shape of the classic era last; adding a shape is a module of its own, a line in
// page_shapes.cpp and its tests (docs/architecture.md, "Adding a page shape").
#pragma once

#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

// What the page is read for.
struct PageReading {
    const Text& address;       // the line: the page's own address
    bool styleSheets = false;  // the style sheets are wanted
    bool record = false;       // the data package record is wanted
};

class PageShape {
public:
    virtual ~PageShape() = default;

    // A short name, for tests and the log of what was read.
    virtual std::string_view name() const = 0;
    // Whether the page, as it arrived (made Text), is written this way.
    virtual bool holds(const Text& page) const = 0;
    // The page read into its plan. The shape may change `page` in place as it reads it.
    virtual PagePlan read(Text& page, const PageReading& reading) const = 0;
    // A description document of the plan, fetched and made Text, read into what is kept of it
    // and its pictures.
    virtual DescriptionDocument readDescription(const DescriptionPlan& description,
                                                const Text& body) const = 0;
};

// The shapes, in the order they are tried; the last takes any page.
const std::vector<const PageShape*>& pageShapes();
// The first shape that holds the page.
const PageShape& shapeOf(const Text& page);
// The page read by its shape.
PagePlan readItemPage(Text& page, const PageReading& reading);

// Whether the page holds picture addresses that no shape reads (protocol-relative ones, also as
// JSON writes them): a page whose plan names nothing but that holds such pictures is of a shape
// this version does not know, not an item without pictures.
bool holdsUnreadPictures(const Text& page);

}  // namespace lansong
