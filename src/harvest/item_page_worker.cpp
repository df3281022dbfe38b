#include "harvest/item_page_worker.h"

#include "harvest/description_pictures.h"
#include "harvest/item_page_head.h"
#include "harvest/item_page_state.h"
#include "harvest/main_pictures.h"
#include "harvest/style_sheet_pictures.h"
#include "jobs/job_loop.h"

namespace lansong {

void itemPageWorker(Session& session) {
    MainWindowModel& model = session.model;
    ItemPageState state;
    runItemPageHead(session, state);
    // Each option is read as its section begins; the user may change it during the item.
    if (model.checked(Control::mainImagesOption)) runMainPictures(session, state);
    if (model.checked(Control::detailImagesOption)) runDescriptionPictures(session, state);
    if (model.checked(Control::otherImagesOption)) runStyleSheetPictures(session, state);
    model.setNumber(Control::progressBar, 100);
    model.setNumber(Control::progressBar, 0);
    finishLine(session);
}

}  // namespace lansong
