// The names a section saves its planned pictures under, the same when the section runs and when
// its downloads are foreseen.
#pragma once

#include <vector>

#include "foundation/text.h"
#include "jobs/download_plan.h"
#include "sites/page_plan.h"

namespace lansong {

// How a section numbers its pictures under sorted saving.
enum class SectionNaming {
    numbered,            // 1.jpg, 2.png … counted from the downloads made
    letteredByPicture,   // A0 … A9, B0 … counted from the pictures met
    letteredByDownload,  // A1 … A10, B1 … counted from the downloads made
};

SectionNaming namingOf(DescriptionNaming naming);

// The picture's name: without sorted saving the last segment of its address; with it, its own
// name where it has one, else its place (`pictureNumber` pictures met so far, this one included,
// and `fileNumber` the download it would be).
Text pictureName(const PlannedPicture& picture, bool sorted, SectionNaming naming,
                 int pictureNumber, int fileNumber);

// Whether the names count the downloads that succeeded before (a failure shifts later ones).
bool namesCountDownloads(bool sorted, SectionNaming naming);

// The pictures named as when every download before each succeeds.
std::vector<PlannedDownload> plannedNames(const std::vector<PlannedPicture>& pictures, bool sorted,
                                          SectionNaming naming);

}  // namespace lansong
