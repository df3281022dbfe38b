#include "package/package_pictures.h"

#include "foundation/bytes.h"
#include "foundation/numbers.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

struct MainPictureForm {
    const char* marker;  // the page holds this thumbnail ending
    const char* regionFrom;
    const char* separator;  // each piece after the first is one picture
    const char* addressPrefix;
    const char* addressSuffix;
};

// Tried in this order; the first whose marker the page holds is used.
const MainPictureForm kMainPictureForms[] = {
    {"_60x60q90.jpg", "tb-selected", "http://", "http://", ""},
    {"_50x50.jpg", "tb-selected", "http://", "http://", ""},
    {".64x64.jpg", "nav nav-tabs fd-clr", "<img src=\"", "", ".jpg"},
};

// The piece up to its first `marker`, or the whole piece.
Text pieceBefore(const Text& piece, const Text& marker) {
    const int at = findText(piece, marker);
    return at == -1 ? piece : leftText(piece, at - 1);
}

}  // namespace

Text pictureDigestName(const Text& address) {
    return md5Text(bytesOfText(lastSegment(address)));
}

Text PictureColumns::propertyEntries() const {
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
    const Text entry = textOfInt(statusDigit) + ";";
    Text out;
    out.reserve(entry.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out += entry;
    return out;
}

void addPropertyPicture(std::string_view piece, const Text& value, PictureColumns& columns,
                        const StorePackagePicture& store) {
    if (findText(piece, "background:url(") == -1) return;
    Text address = textBetween(piece, "background:url(", "\"");
    address = removeText(address, "_30x30.jpg");
    address = removeText(address, "_30x30q90.jpg");
    if (address.empty()) return;
    const Text name = upperText(pictureDigestName(address));
    store(address, name);
    columns.propertyEntriesAsFound.push_back(name + ":2:0:" + value + "|;");
    ++columns.count;
    columns.statusDigit = 2;
}

void addMainPictures(const Text& pageText, PictureColumns& columns,
                     const StorePackagePicture& store) {
    for (const MainPictureForm& form : kMainPictureForms) {
        if (findText(pageText, form.marker) == -1) continue;
        const Text region = textBetween(pageText, form.regionFrom, "</ul>");
        const TextList pieces = splitText(region, form.separator);
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const Text part = pieceBefore(pieces[i], form.marker);
            const Text name = pictureDigestName(part);
            store(form.addressPrefix + part + form.addressSuffix, name);
            columns.mainEntries += name + ":1:" + textOfInt(static_cast<int>(i - 1)) + ":|;";
            ++columns.count;
        }
        return;
    }
}

}  // namespace lansong
