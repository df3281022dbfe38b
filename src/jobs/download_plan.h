// Which of a section's coming downloads are certain: those that the section makes whatever the
// downloads before them bring. Only these are fetched ahead, so that fetching ahead never makes
// a request that a one-at-a-time run would not make.
#pragma once

#include <vector>

#include "foundation/text.h"
#include "jobs/line_io.h"
#include "jobs/look_ahead.h"

namespace lansong {

// A coming download, named as it will be if every download before it succeeds.
struct PlannedDownload {
    Text address;
    Text name;
};

enum class Naming {
    // Each name is the same whatever came before (the address's own, or a picture's place).
    fixed,
    // Names count the downloads that succeeded before (1.jpg, 2.jpg ...): a failure shifts the
    // later names.
    byCount,
};

// A download is made when its name can be a file and testFolder + name does not exist at its
// turn. Fixed names: that holds for a name not on disk now and not planned before it (an earlier
// one of the same name that succeeds would be found). By count, a failure makes a later one take
// an earlier one's name, so the plan holds only when the test folder has no file at all: then
// every usable name is fetched whatever happens.
std::vector<Download> certainDownloads(LineIo& io, const std::vector<PlannedDownload>& planned,
                                       const Text& testFolder, const Text& targetFolder,
                                       Naming naming);

}  // namespace lansong
