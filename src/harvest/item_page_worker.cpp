#include "harvest/item_page_worker.h"

#include "foundation/edge_encoding.h"
#include "jobs/job_loop.h"

namespace lansong {

// Item pages are not harvested yet: the line is reported and passed over.
void itemPageWorker(Session& session) {
    session.model.setText(Control::statusLabel,
                          statusText(session, GBK_TEXT("）暂不支持商品页地址：") +
                                                  session.job.currentLine));
    finishLine(session);
}

}  // namespace lansong
