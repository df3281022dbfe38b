#include "harvest/item_page_worker.h"

#include "harvest/description_pictures.h"
#include "harvest/item_memo_io.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/main_pictures.h"
#include "harvest/package_export.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/line_steps.h"

namespace lansong {

void itemPageWorker(LineContext& outer, CombinedPackage& combinedPackage) {
    ItemMemoIo memo(outer.io);
    LineContext line{outer.model, outer.job, outer.tally, memo, outer.clock};
    MainWindowModel& model = line.model;
    ItemPageState state;
    // A failed page runs no section: nothing of it is written, no folder and no record.
    if (runItemPageHead(line, state)) {
        // Each option is read as its section begins; the user may change it during the item.
        if (model.checked(Control::mainImagesOption)) runMainPictures(line, state);
        if (model.checked(Control::detailImagesOption)) {
            runDescriptionPictures(line, state);
            exportItemPackage(line, state, combinedPackage);  // the description's end
        }
        if (model.checked(Control::otherImagesOption)) runStyleSheetPictures(line, state);
    }
    model.setNumber(Control::progressBar, 100);
    model.setNumber(Control::progressBar, 0);
    finishLine(line.job, model);
}

}  // namespace lansong
