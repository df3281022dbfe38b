// The item page worker (see item_page_worker.h): the head, then each section in turn.
#include "harvest/item_page_worker.h"

#include "harvest/description_pictures.h"
#include "harvest/item_memo_io.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/item_plan.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/style_sheet_pictures.h"

namespace lansong {
void itemPageWorker(LineContext& outer, CombinedPackage& combinedPackage,
                    const std::shared_ptr<ItemPlan>& plan) {
    // What waited for the line to be in hand is handed over now, before the page is taken.
    if (plan) outer.io.expectMoreFetches(plan->inHand(outer.options(), outer.job.itemClockName));
    ItemMemoIo memo(outer.io);
    LineContext line{outer.report, outer.job, outer.tally, memo, outer.clock};
    const JobOptions& options = line.options();
    ItemPageState state;
    state.ahead = plan;
    // A failed page runs no section: nothing of it is written, no folder and no record.
    if (runItemPageHead(line, state, &memo)) {
        if (options.mainPictures) runMainPictures(line, state);
        if (options.detailPictures) {
            runDescriptionPictures(line, state);
            exportItemPackage(line, state, combinedPackage);  // the description's end
        }
        if (options.otherPictures) runStyleSheetPictures(line, state);
    }
    line.report.progress(100);
    line.report.progress(0);
}

}  // namespace lansong
