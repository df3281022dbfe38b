// Failures a line's worker reports: each failed address, picture, file or line gets one line of
// its own in downloadLogBox, marked and with its reason, which the front ends also show
// (lansong-cli on standard error). The reasons are in the words of the window.
#pragma once

#include "foundation/bytes.h"
#include "foundation/files.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/line_context.h"

namespace lansong {

// "HTTP 404", "连接被拒绝", "超时", ...
Text fetchFailureText(const HttpResponse& response);
// "服务器返回的内容为空"
const Text& emptyBodyText();
// "磁盘已满", "没有写入权限", ...
Text writeFailureText(WriteFailure failure);
// "地址中没有可用的文件名"
const Text& unusableNameText();

// The status message (after the progress tag) while the client waits to try an address again.
Text retryMessage(const RetryNotice& notice);

// A picture or file that could not be had: reported and counted as a failed download.
// `subject` is an address, or a path in the logic's form (it is shown natively).
void failDownload(LineContext& line, const Text& subject, const Text& reason);
void failWrite(LineContext& line, const Text& path, const Text& reason);

// A line of which nothing could be done: the status line says so with the reason, the line's
// subject is reported with it, and the job counts a failed line.
void failLine(LineContext& line, const Text& statusMessage, const Text& subject,
              const Text& reason);

// The body of `address`, or empty Bytes when there is none; a failure is reported and counted
// as a failed download. An empty address is no address: nothing is fetched or reported.
Bytes fetchOrReport(LineContext& line, const Text& address);

}  // namespace lansong
