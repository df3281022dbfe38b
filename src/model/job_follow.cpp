// What a desktop shows of a job outside the window, worded (see job_follow.h).
#include "model/job_follow.h"

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "model/settings.h"

namespace lansong {

Text jobWindowTitle(int linesDone, int lineCount) {
    return GBK_TEXT("（") + textOfInt(linesDone) + "/" + textOfInt(lineCount) + GBK_TEXT("）") +
           restingWindowTitle();
}

Text restingWindowTitle() {
    return GBK_TEXT(settings::applicationTitle);
}

int linesDoneShare(int linesDone, int lineCount) {
    if (lineCount <= 0 || linesDone <= 0) return 0;
    if (linesDone >= lineCount) return 100;
    return static_cast<int>(static_cast<long long>(linesDone) * 100 / lineCount);
}

JobEndNotice jobEndNotice(const JobSummary& summary) {
    Text message = GBK_TEXT("新下载") + textOfInt(summary.newFiles) + GBK_TEXT("个文件");
    if (summary.failedLines > 0) {
        message += GBK_TEXT("，有") + textOfInt(summary.failedLines) + GBK_TEXT("个地址处理失败");
    }
    if (summary.failedDownloads > 0) {
        message +=
            GBK_TEXT("，有") + textOfInt(summary.failedDownloads) + GBK_TEXT("个图片下载失败");
    }
    message += GBK_TEXT("。点击这里打开任务文件夹。");
    return {GBK_TEXT("全部下载完毕"), message, summary.folder};
}

const Text& openJobFolderCaption() {
    return GBK_TEXT("打开任务文件夹");
}

}  // namespace lansong
