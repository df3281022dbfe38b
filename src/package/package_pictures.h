// The pictures of a data package record: the ".tbi" files beside the package file and the
// picture and picture status columns that name them.
#pragma once

#include <functional>

#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

// Stores the picture at `address` under `name` + ".tbi" unless it is there already.
using StorePackagePicture = std::function<void(const Text& address, const Text& name)>;

// The MD5 digits (lower case) of the bytes of the address's last segment.
Text pictureDigestName(const Text& address);

struct PictureColumns {
    Text mainEntries;                 // in page order
    TextList propertyEntriesAsFound;  // in page order
    int count = 0;
    int statusDigit = 1;  // 2 once the item has a property picture

    // The property entries in reverse page order, as the column holds them.
    Text propertyEntries() const;
    // The picture column: main entries, then property entries.
    Text pictureColumn() const;
    // statusDigit + ";" once per entry.
    Text statusColumn() const;
};

// A property picture: stored under the upper-case digest of its address, and its entry with
// its property value.
void addPropertyPicture(const RecordPicture& picture, PictureColumns& columns,
                        const StorePackagePicture& store);
// A main picture, the `index`th (0-based): stored under the digest of its name source.
void addMainPicture(const RecordPicture& picture, int index, PictureColumns& columns,
                    const StorePackagePicture& store);

// Pages of the classic era, read and added in one step: the picture in a property
// piece's "background:url(" style, and the gallery thumbnails of the page.
void addPropertyPicture(const Text& piece, const Text& value, PictureColumns& columns,
                        const StorePackagePicture& store);
void addMainPictures(const Text& pageText, PictureColumns& columns,
                     const StorePackagePicture& store);

}  // namespace lansong
