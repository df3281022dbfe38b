#include "package/package_import_worker.h"

#include "foundation/edge_encoding.h"
#include "jobs/job_loop.h"

namespace lansong {

// Data package files are not read yet: the line is reported and passed over.
void packageImportWorker(Session& session) {
    session.model.setText(Control::statusLabel,
                          statusText(session, GBK_TEXT("）暂不支持数据包文件：") +
                                                  session.job.currentLine));
    finishLine(session);
}

}  // namespace lansong
