// What today's shapes share once they have their data: the main pictures in order, each
// original once; the property pictures, each under its value's name; the videos; the one
// description document; the style sheets and the record.
#pragma once

#include "foundation/text.h"
#include "sites/page_plan.h"
#include "sites/page_shape.h"

namespace lansong {

// Adds the originals of `addresses` (made absolute against the page) that are pictures and not
// in the plan's main pictures yet.
void addGalleryPictures(PagePlan& plan, const TextList& addresses, const Text& pageAddress);

// A property value that has a picture.
struct ValuePicture {
    Text property;  // the property's name (颜色分类)
    Text value;     // the value's name (红色)
    Text address;
    Text valueId;  // "pid:vid"
};
// Each as "红色.jpg", or "颜色分类-红色.jpg" where the name alone would be taken twice or would
// be a number (the main pictures' names); made safe as titles are. Returns the value ids of the
// pictures added, in their order.
TextList addValuePictures(PagePlan& plan, const std::vector<ValuePicture>& pictures,
                          const Text& pageAddress);

// Adds the videos of `addresses` not in the plan yet, made absolute.
void addVideos(PagePlan& plan, const TextList& addresses, const Text& pageAddress);

// The page's description: the first of `addresses` (made absolute) that answers.
DescriptionPlan documentDescription(const TextList& addresses, const Text& pageAddress);

// "/" and "\\" made spaces, as in a title that names a folder.
Text safeName(const Text& name);

}  // namespace lansong
