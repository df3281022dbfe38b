// The names of a section's planned pictures (see picture_names.h).
#include "harvest/picture_names.h"

#include "foundation/numbers.h"
#include "jobs/picture_download.h"

namespace lansong {
namespace {

// The letters of the group of ten pictures `group` (1-based): A to Z for the first 26 groups,
// then on as spreadsheet columns are named (AA, AB, … AZ, BA, … ZZ, AAA …). Past Z the
// character codes would run into "[", "\\", control bytes and bytes over 0x7F and wrap at 256,
// so names of later pictures met again and the pictures were skipped as already there.
Text groupLetters(int group) {
    Text letters;
    for (int n = group; n > 0; n = (n - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letters;
}

}  // namespace

SectionNaming namingOf(DescriptionNaming naming) {
    return naming == DescriptionNaming::byPicture ? SectionNaming::letteredByPicture
                                                  : SectionNaming::letteredByDownload;
}

Text pictureName(const PlannedPicture& picture, bool sorted, SectionNaming naming,
                 int pictureNumber, int fileNumber) {
    if (!sorted) return fileNameOfAddress(picture.address);
    if (!picture.sortedName.empty()) return picture.sortedName;
    switch (naming) {
        case SectionNaming::numbered:
            return textOfInt(fileNumber) + picture.extension;
        case SectionNaming::letteredByPicture:
            return groupLetters((pictureNumber + 9) / 10) + textOfInt((pictureNumber - 1) % 10) +
                   picture.extension;
        case SectionNaming::letteredByDownload:
            break;
    }
    const int digit = fileNumber % 10 == 0 ? 10 : fileNumber % 10;
    return groupLetters((pictureNumber + 9) / 10) + textOfInt(digit) + picture.extension;
}

bool namesCountDownloads(bool sorted, SectionNaming naming) {
    return sorted && naming != SectionNaming::letteredByPicture;
}

std::vector<PlannedDownload> plannedNames(const std::vector<PlannedPicture>& pictures, bool sorted,
                                          SectionNaming naming) {
    std::vector<PlannedDownload> planned;
    planned.reserve(pictures.size());
    for (const PlannedPicture& picture : pictures) {
        const int number = static_cast<int>(planned.size()) + 1;
        planned.push_back({picture.address, pictureName(picture, sorted, naming, number, number)});
    }
    return planned;
}

}  // namespace lansong
