// Which of a section's downloads are certain, so that they may be fetched ahead (see
// download_plan.h).
#include "jobs/download_plan.h"

#include <unordered_set>

#include "jobs/picture_download.h"

namespace lansong {

std::vector<Download> certainDownloads(LineIo& io, const std::vector<PlannedDownload>& planned,
                                       const Text& testFolder, const Text& targetFolder,
                                       Naming naming) {
    std::vector<Download> certain;
    if (naming == Naming::byCount && io.holdsFiles(testFolder)) return certain;
    std::unordered_set<Text> names;
    for (const PlannedDownload& download : planned) {
        if (!isUsableFileName(download.name)) continue;
        if (naming == Naming::fixed) {
            // Of two downloads named a.jpg only the first stays: once saved, it would be found at
            // the second's turn.
            if (!names.insert(download.name).second) continue;
            if (io.fileExists(testFolder + download.name)) continue;
        }
        certain.push_back(Download{download.address, targetFolder + download.name});
    }
    return certain;
}

}  // namespace lansong
