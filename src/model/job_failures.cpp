// The last job's failures, their list, copy and remedies (see job_failures.h).
#include "model/job_failures.h"

#include <algorithm>
#include <set>

#include "foundation/edge_encoding.h"
#include "foundation/numbers.h"
#include "model/browser_login_setting.h"
#include "model/main_window_model.h"

namespace lansong {

namespace {

// Accepts "://" anywhere, or "//" at the very start: "//host/a.jpg" passes, "C:\a.jpg" does not.
bool isAddress(const Text& text) {
    return findText(text, "://") != -1 || text.rfind("//", 0) == 0;
}

}  // namespace

const Text& showFailuresCaption() {
    return GBK_TEXT("查看失败的项…");
}

const Text& copyFailedAddressesCaption() {
    return GBK_TEXT("复制失败的地址");
}

const Text& retryFailedCaption() {
    return GBK_TEXT("重新下载失败的项");
}

const Text& failuresTitle() {
    return GBK_TEXT("失败的项");
}

Text addressToOpen(const FailedItem& item) {
    // A wall names the page the browser passes it on.
    if (!item.why.detail.empty() && (item.why.kind == ReasonKind::loginRequired ||
                                     item.why.kind == ReasonKind::verificationRequired)) {
        return textOfUtf8(item.why.detail);
    }
    return isAddress(item.subject) ? item.subject : item.lineAddress;
}

Text failedAddresses(const std::vector<FailedItem>& items) {
    Text text;
    std::set<Text> seen;
    for (const FailedItem& item : items) {
        const Text address = addressToOpen(item);
        if (address.empty() || !seen.insert(address).second) continue;
        text += address + "\r\n";
    }
    return text;
}

Text lineNumberText(int line) {
    if (line <= 0) return Text();
    return GBK_TEXT("第") + textOfInt(line) + GBK_TEXT("行");
}

Text failuresHeading(const JobFailures& failures) {
    if (failures.items.empty()) return GBK_TEXT("上次任务没有失败的项。");
    return GBK_TEXT("上次任务有") + textOfInt(static_cast<int>(failures.items.size())) +
           GBK_TEXT("项失败：");
}

Text failuresListText(const JobFailures& failures) {
    Text text;
    for (const FailedItem& item : failures.items) {
        // An empty number marks an item without a line, which is labelled as belonging to the
        // job's end.
        const Text number = lineNumberText(item.line);
        text += (number.empty() ? GBK_TEXT("任务结束时") : number) + "  " + item.lineAddress +
                "\r\n    " + failureLine(item.subject, item.reason) + "\r\n";
    }
    return text;
}

std::vector<FailureRemedy> remediesFor(const Reason& reason) {
    switch (reason.kind) {
        case ReasonKind::notAnItemPage:
        case ReasonKind::loginRequired:
        case ReasonKind::verificationRequired:
            return {FailureRemedy::openInBrowser, FailureRemedy::useBrowserLogin};
        default:
            return {};
    }
}

Text remedyCaption(FailureRemedy remedy) {
    switch (remedy) {
        case FailureRemedy::openInBrowser:
            return GBK_TEXT("在浏览器中打开");
        case FailureRemedy::useBrowserLogin:
            return browserLoginMenuCaption();
    }
    return Text();
}

const FailedItem* firstOffering(const std::vector<FailedItem>& items, FailureRemedy remedy) {
    for (const FailedItem& item : items) {
        const std::vector<FailureRemedy> offered = remediesFor(item.why);
        if (std::find(offered.begin(), offered.end(), remedy) != offered.end()) return &item;
    }
    return nullptr;
}

}  // namespace lansong
