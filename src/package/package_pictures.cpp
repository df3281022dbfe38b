// The pictures of a record and the columns that name them (see package_pictures.h).
#include "package/package_pictures.h"

#include "foundation/bytes.h"
#include "foundation/numbers.h"
#include "jobs/picture_download.h"
#include "sites/classic/classic_record.h"

namespace lansong {

// Only the last segment is digested, so addresses that differ just before it share one name.
Text pictureDigestName(const Text& address) {
    return md5Text(bytesOfText(lastSegment(address)));
}

Text PictureColumns::propertyEntries() const {
    // Walks backwards so that the pictures follow the same last-first order as the property value
    // lists.
    Text out;
    for (auto it = propertyEntriesAsFound.rbegin(); it != propertyEntriesAsFound.rend(); ++it) {
        out += *it;
    }
    return out;
}

Text PictureColumns::pictureColumn() const {
    return mainEntries + propertyEntries();
}

Text PictureColumns::statusColumn() const {
    // One digit serves all pictures: a count of 3 with digit 2 gives "2;2;2;", main pictures
    // included.
    const Text entry = textOfInt(statusDigit) + ";";
    Text out;
    out.reserve(entry.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += entry;
    return out;
}

void addPropertyPicture(const RecordPicture& picture, PictureColumns& columns,
                        const StorePackagePicture& store) {
    const Text name = upperText(pictureDigestName(picture.nameSource));
    store(picture.address, name);
    columns.propertyEntriesAsFound.push_back(name + ":2:0:" + picture.value + "|;");
    ++columns.count;
    columns.statusDigit = 2;
}

void addMainPicture(const RecordPicture& picture, int index, PictureColumns& columns,
                    const StorePackagePicture& store) {
    const Text name = pictureDigestName(picture.nameSource);
    store(picture.address, name);
    columns.mainEntries += name + ":1:" + textOfInt(index) + ":|;";
    ++columns.count;
}

void addPropertyPicture(const Text& piece, const Text& value, PictureColumns& columns,
                        const StorePackagePicture& store) {
    for (const RecordPicture& picture : classicPropertyPicture(piece, value))
        addPropertyPicture(picture, columns, store);
}

void addMainPictures(const Text& pageText, PictureColumns& columns,
                     const StorePackagePicture& store) {
    const std::vector<RecordPicture> pictures = classicMainPictures(pageText);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        addMainPicture(pictures[i], static_cast<int>(i), columns, store);
}

}  // namespace lansong
