// The failures of the window's last job, kept apart from the log: what the failures view lists,
// what its copy puts on the clipboard, and the job folder that running them again continues.
#pragma once

#include <vector>

#include "foundation/text.h"
#include "jobs/reason.h"

namespace lansong {

struct FailedItem {
    int line = 0;      // the job's line, 1-based; 0 when it belongs to no line (the job's end)
    Text lineAddress;  // that line as the job ran it
    Text subject;      // what failed: a picture's address, the line's page, or a file
    Text reason;       // in the window's words
    Reason why;        // its kind, for what the window offers to get past it
};

struct JobFailures {
    Text jobFolder;  // the job they belong to; empty before the first job
    std::vector<FailedItem> items;
};

// "查看失败的项…", "复制失败的地址", "重新下载失败的项", and the view's title "失败的项".
const Text& showFailuresCaption();
const Text& copyFailedAddressesCaption();
const Text& retryFailedCaption();
const Text& failuresTitle();

// The addresses that failed, each once, in the order they failed, one per line (CR LF after
// each): the subject when it is an address, else the line's address.
Text failedAddresses(const std::vector<FailedItem>& items);

// "第3行" for a line, empty for the job's end.
Text lineNumberText(int line);
// The view's heading: "上次任务有N项失败：" or "上次任务没有失败的项。".
Text failuresHeading(const JobFailures& failures);
// Every failure on a line of its own, for a plain text view and the copy of the whole list:
// "第3行  <line's address>\r\n    【失败】<subject>：<reason>\r\n", every reason whole.
Text failuresListText(const JobFailures& failures);

// What the window offers to get past a failure: the page in the user's browser (where the user
// passes a login or a check) and the browser's login for the jobs.
enum class FailureRemedy { openInBrowser, useBrowserLogin };
// The remedies a failure of this kind offers, in the order the window shows them; none for
// most kinds. A login or verification wall offers both, and so does a page that is no item
// page, which is what a wall of an unknown shape gives.
std::vector<FailureRemedy> remediesFor(const Reason& reason);
// "在浏览器中打开" and "使用浏览器的登录信息…".
Text remedyCaption(FailureRemedy remedy);
// What 在浏览器中打开 opens for a failure: the wall's own page when it names one, else its
// subject when that is an address, else its line's.
Text addressToOpen(const FailedItem& item);
// The first failure that offers `remedy`, or null.
const FailedItem* firstOffering(const std::vector<FailedItem>& items, FailureRemedy remedy);

}  // namespace lansong
