// The main section (see main_pictures.h): main and property pictures and videos, saved as the
// page's plan lists them.
#include "harvest/main_pictures.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "harvest/item_page_head.h"
#include "harvest/item_plan.h"
#include "harvest/save_picture.h"
#include "jobs/download_plan.h"

namespace lansong {

PlannedPicture videoPicture(const Text& address, int n) {
    const Text number = n == 1 ? Text() : textOfInt(n);
    return {address, ".mp4", GBK_TEXT("主图视频") + number + ".mp4"};
}

namespace {

std::vector<PlannedPicture> videosOf(const PagePlan& page) {
    std::vector<PlannedPicture> videos;
    for (const Text& address : page.videos)
        videos.push_back(videoPicture(address, static_cast<int>(videos.size()) + 1));
    return videos;
}

// What a continued line saved before the stop is in its own folder.
const Text& aheadTest(const LineContext& line, const Text& own, const Text& test) {
    return line.job.continued ? own : test;
}

}  // namespace

void runMainPictures(LineContext& line, ItemPageState& state) {
    const bool sorted = line.options().sortedSaving;
    line.report.status(GBK_TEXT("）正在下载主图与属性图……"));
    state.mainFolder = prepareSectionFolder(line.io, state, mainPicturesFolderName());
    line.report.progress(10);

    const std::vector<PlannedPicture> videos =
        line.options().video ? videosOf(state.page) : std::vector<PlannedPicture>();
    if (!planHandedOver(state, ItemSection::main)) {
        LineIo& io = line.io;
        const Text& test = aheadTest(line, state.mainFolder, state.itemFolder);
        std::vector<Download> upcoming = certainDownloads(
            io, plannedNames(state.page.mainPictures, sorted, SectionNaming::numbered), test,
            state.mainFolder, sorted ? Naming::byCount : Naming::fixed);
        for (Download& download : certainDownloads(
                 io, plannedNames(state.page.propertyPictures, sorted, SectionNaming::numbered),
                 test, state.mainFolder, Naming::fixed)) {
            upcoming.push_back(std::move(download));
        }
        for (Download& download :
             certainDownloads(io, plannedNames(videos, sorted, SectionNaming::numbered),
                              state.itemFolder, state.itemFolder, Naming::fixed)) {
            upcoming.push_back(std::move(download));
        }
        io.expect(upcoming);
    }

    savePictures(line, state, state.page.mainPictures, SectionNaming::numbered, state.itemFolder,
                 state.mainFolder);
    savePictures(line, state, state.page.propertyPictures, SectionNaming::numbered,
                 state.itemFolder, state.mainFolder);
    savePictures(line, state, videos, SectionNaming::numbered, state.itemFolder, state.itemFolder);
}

}  // namespace lansong
