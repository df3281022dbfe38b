/*
 * Words the reasons for failed fetches and writes, and records failures for the job. Each
 * recording function raises a counter in line.tally and hands subject and reason to line.model;
 * failWrite and fetchOrReport go through failDownload, so a lost file and an unread address count
 * alike, while failLine keeps a counter of its own.
 */
#include "jobs/failures.h"

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "foundation/numbers.h"
#include "jobs/line_steps.h"

namespace lansong {

Text fetchFailureText(const HttpResponse& response) {
    switch (response.failure) {
        case FetchFailure::none:
            // A fetch that went well but brought nothing still gets a reason; only a filled body
            // gives the empty Text.
            return response.body.empty() ? emptyBodyText() : Text();
        case FetchFailure::notHttp:
            return GBK_TEXT("不是http或https地址");
        case FetchFailure::httpStatus:
            return "HTTP " + textOfInt(static_cast<int>(response.status));
        case FetchFailure::nameNotFound:
            return GBK_TEXT("找不到服务器");
        case FetchFailure::refused:
            return GBK_TEXT("连接被拒绝");
        case FetchFailure::connectFailed:
            return GBK_TEXT("无法连接服务器");
        case FetchFailure::timedOut:
            return GBK_TEXT("超时");
        case FetchFailure::reset:
            return GBK_TEXT("连接中断");
        case FetchFailure::tooLarge:
            return GBK_TEXT("内容太大");
        case FetchFailure::tls:
            return GBK_TEXT("安全连接失败");
        // Kinds without wording of their own leave the switch for the general text, which adds the
        // client's own error.
        case FetchFailure::other:
            break;
    }
    return GBK_TEXT("网络错误：") + textOfUtf8(response.error);
}

const Text& emptyBodyText() {
    return GBK_TEXT("服务器返回的内容为空");
}

Text writeFailureText(WriteFailure failure) {
    switch (failure) {
        case WriteFailure::none:
            return Text();
        case WriteFailure::diskFull:
            return GBK_TEXT("磁盘已满");
        case WriteFailure::noInodes:
            return GBK_TEXT("磁盘已满（没有可用的索引节点）");
        case WriteFailure::permission:
            return GBK_TEXT("没有写入权限");
        case WriteFailure::noFolder:
            return GBK_TEXT("文件夹不存在");
        case WriteFailure::other:
            break;
    }
    return GBK_TEXT("无法写入文件");
}

const Text& unusableNameText() {
    return GBK_TEXT("地址中没有可用的文件名");
}

Text retryMessage(const RetryNotice& notice) {
    // Whole seconds, rounded up: a wait is never shown shorter than it is.
    const auto milliseconds = notice.delay.count();
    // 1000 ms gives 1 and 1001 ms gives 2.
    const int seconds = static_cast<int>((milliseconds + 999) / 1000);
    // nextTry counts the first attempt too, so try 2 is shown as retry 1.
    return GBK_TEXT("）") + fetchFailureText(notice.failed) + GBK_TEXT("，") + textOfInt(seconds) +
           GBK_TEXT("秒后第") + textOfInt(notice.nextTry - 1) + GBK_TEXT("次重试：") +
           notice.address;
}

void failDownload(LineContext& line, const Text& subject, const Text& reason) {
    ++line.tally.failedDownloads;
    line.model.reportFailure(subject, reason);
}

void failWrite(LineContext& line, const Text& path, const Text& reason) {
    failDownload(line, displayPath(path), reason);
}

void failLine(LineContext& line, const Text& statusMessage, const Text& subject,
              const Text& reason) {
    // Does not touch failedDownloads, so a failed line is not counted twice.
    ++line.tally.failedLines;
    line.model.setText(Control::statusLabel, statusText(line.job, statusMessage));
    line.model.reportFailure(subject, reason);
}

Bytes fetchOrReport(LineContext& line, const Text& address) {
    if (address.empty()) return Bytes();
    FetchResult fetched = line.io.fetch(address);
    if (!fetched.succeeded()) {
        failDownload(line, address, fetched.failure);
        return Bytes();
    }
    // The move is needed: a member of a local is not moved on return by itself, and the whole body
    // would be copied.
    return std::move(fetched.body);
}

}  // namespace lansong
