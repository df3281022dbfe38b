// Foreseeing the lines to come (see lines_ahead.h): the window of lines, what each kind hands
// over to the look-ahead, and what holds a line back.
#include "dispatch/lines_ahead.h"

#include <algorithm>

#include "foundation/edge_encoding.h"
#include "jobs/direct_picture_worker.h"
#include "jobs/picture_download.h"
#include "package/package_file.h"

namespace lansong {
namespace {

// The item's part of its folder name, as a file system compares it: "/" and "\\" become spaces.
Text folderIdOf(const Text& address) {
    Text id = asciiLowered(itemIdOf(address));
    std::replace(id.begin(), id.end(), '/', ' ');
    std::replace(id.begin(), id.end(), '\\', ' ');
    return id;
}

// A name that an item line also writes into the job folder: its item folder, the combined
// package and its folder.
bool mayBeAnItemsName(const Text& name) {
    Text packageFolder = combinedPackageFolderName();
    if (rightText(packageFolder, 1) == "\\")
        packageFolder = leftText(packageFolder, textLength(packageFolder) - 1);
    return findText(name, GBK_TEXT("岚松集萃")) != -1 ||
           asciiLowered(name) == asciiLowered(combinedPackageFileName()) ||
           asciiLowered(name) == asciiLowered(packageFolder);
}

}  // namespace

LineKind LinesAhead::kindOf(const DownloadJob& job, int line) {
    if (kinds_.empty()) {
        kinds_.reserve(static_cast<std::size_t>(job.lineCount));
        // A line too long to be anything fails when its turn comes; nothing is fetched for it.
        for (int n = 1; n <= job.lineCount; ++n) {
            const std::string_view text = job.lines.view(n);
            kinds_.push_back(text.size() > kMostLineBytes ? LineKind::Empty
                                                          : classifyLine(Text(text)));
        }
    }
    return kinds_[static_cast<std::size_t>(line - 1)];
}

std::shared_ptr<ItemPlan> LinesAhead::planOf(int line) const {
    const auto found = plans_.find(line);
    return found == plans_.end() ? nullptr : found->second;
}

void LinesAhead::foresee(const LineContext& context) {
    const DownloadJob& job = context.job;
    plans_.erase(plans_.begin(), plans_.lower_bound(job.cursor));
    while (!directNameLines_.empty() && directNameLines_.front().first < job.cursor) {
        directNames_.erase(directNameLines_.front().second);
        directNameLines_.pop_front();
    }
    // A window that was foreseen whole is foreseen further once half of it has run: lines handed
    // over in a batch keep a transfer thread busy with several, where one a line woke one each.
    if (foreseenWhole_ && foreseen_ - job.cursor >= kLinesAhead / 2) return;
    foreseenWhole_ = false;
    const bool sorted = job.options.sortedSaving;
    const int last = std::min({job.lineCount, textCount(job.lines), job.cursor + kLinesAhead});
    // What the lines from the one in hand up to the one looked at may write.
    bool intoJobFolder = false;  // files of any name straight into the job folder
    bool clockFolder = false;    // an item folder named by the clock
    std::set<Text> itemIds;
    int items = 0;
    std::vector<ExpectedFetch> upcoming;
    int n = job.cursor;
    for (; n <= last; ++n) {
        const LineKind kind = kindOf(job, n);
        if (kind == LineKind::Empty) {
            foreseen_ = std::max(foreseen_, n);
            continue;
        }
        const Text text = textAt(job.lines, n);
        if (kind == LineKind::ItemPage && n > job.cursor && ++items > kItemsAhead) break;
        const auto index = static_cast<std::size_t>(n - 1);
        const bool finished = index < job.finishedBefore.size() && job.finishedBefore[index];
        if (n > foreseen_ && !finished && kind == LineKind::DirectPicture) {
            if (intoJobFolder) break;  // foreseen when the lines before it are over
            const Text address = directPictureAddress(text);
            const Text name = fileNameOfAddress(address);
            const bool fresh = directNames_.insert(asciiLowered(name)).second;
            if (fresh) directNameLines_.emplace_back(n, asciiLowered(name));
            if (fresh && isUsableFileName(name) && !mayBeAnItemsName(name) &&
                !context.io.fileExists(job.folder + name)) {
                upcoming.push_back(ExpectedFetch{n, address, job.folder + name, {}});
            }
        } else if (n > foreseen_ && !finished && kind == LineKind::ItemPage) {
            ItemPlanSetup setup;
            setup.line = n;
            setup.address = text;
            setup.options = job.options;
            setup.jobFolder = job.folder;
            if (job.continued) {
                setup.reach = PlanReach::bodiesOnly;
            } else if (n == job.cursor) {
                setup.clockName = job.itemClockName;
            } else if (job.optionsMayChange || !sorted || !namesItem(text) || clockFolder ||
                       itemIds.count(folderIdOf(text)) > 0) {
                setup.reach = PlanReach::bodiesFirst;
            }
            std::shared_ptr<ItemPlan> plan = ItemPlan::make(setup, context.io);
            upcoming.push_back(plan->pageFetch());
            plans_[n] = std::move(plan);
        }
        foreseen_ = std::max(foreseen_, n);
        if (finished) continue;
        if (kind == LineKind::DataPackageFile) intoJobFolder = true;
        // A saved page names its item only once it is read: it may write any item folder.
        if (kind == LineKind::SavedPage) {
            if (!sorted || job.continued) {
                intoJobFolder = true;
            } else {
                clockFolder = true;
            }
        }
        if (kind == LineKind::ItemPage) {
            if (!sorted || job.continued) {
                intoJobFolder = true;
            } else if (namesItem(text)) {
                itemIds.insert(folderIdOf(text));
            } else {
                clockFolder = true;
            }
        }
    }
    foreseenWhole_ = n > last;
    context.io.expectFetches(upcoming);
}

}  // namespace lansong
