// Failures a line's worker reports: each failed address, picture, file or line is told to the
// listeners once, with its kind of reason, and counted.
#pragma once

#include "foundation/bytes.h"
#include "foundation/http_client.h"
#include "foundation/text.h"
#include "jobs/line_context.h"
#include "jobs/line_io.h"
#include "jobs/reason.h"

namespace lansong {

// A line, address or path as a message shows it: at most kShownCharacters characters, cut at a
// character with "…" after it, so that a hostile line of megabytes is not echoed whole.
constexpr int kShownCharacters = 200;
Text shownSubject(const Text& subject);

// The status message (after the progress tag) while the client waits to try an address again.
Text retryMessage(const RetryNotice& notice);

// A picture or file that could not be had: reported and counted as a failed download.
// `subject` is an address, or a path in the logic's form (it is shown natively).
void failDownload(LineContext& line, const Text& subject, const Reason& reason);
void failWrite(LineContext& line, const Text& path, const Reason& reason);

// A line of which nothing could be done: the status line says so, the line's subject is
// reported with the reason, and the job counts a failed line.
void failLine(LineContext& line, const Text& statusMessage, const Text& subject,
              const Reason& reason);

// The body of `address`, or empty Bytes when there is none; a failure is reported and counted
// as a failed download. An empty address is no address: nothing is fetched or reported.
Bytes fetchOrReport(LineContext& line, const Text& address);
// The same, with the fetch's result whole (its content type too).
FetchResult fetchReporting(LineContext& line, const Text& address);

}  // namespace lansong
