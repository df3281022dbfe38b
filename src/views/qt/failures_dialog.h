// "失败的项": the last job's failures at once, a row each (line, its address, what failed and
// why, each reason whole: wrapped, and in full on hover), with the copy of the failed addresses,
// the retry of the failed lines, and for a failure that a browser gets past, the page in the
// browser and the browser's login.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "model/job_failures.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lansong::qt {

// The window's own actions that the list offers.
struct FailureActions {
    std::function<void()> copyAddresses;
    std::function<void()> retry;
    std::function<void(const Text& address)> openInBrowser;
    std::function<void()> useBrowserLogin;
};

class FailuresDialog : public QDialog {
    Q_OBJECT

public:
    FailuresDialog(FailureActions actions, QWidget* parent);

    // Shows these failures; the retry button is enabled as `canRetry` says.
    void showFailures(const JobFailures& failures, bool canRetry);
    QTreeWidget* list() const { return list_; }
    QPushButton* remedyButton(FailureRemedy remedy) const {
        return remedy == FailureRemedy::openInBrowser ? browserButton_ : loginButton_;
    }
    // The selected rows, or every row when none is, with their reasons whole.
    QString detailsText() const;

private:
    // The selected failure, or else the first that offers `remedy`; null when none does.
    const FailedItem* offering(FailureRemedy remedy) const;
    void enableRemedies();

    FailureActions actions_;
    std::vector<FailedItem> items_;
    QLabel* heading_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* retryButton_ = nullptr;
    QPushButton* browserButton_ = nullptr;
    QPushButton* loginButton_ = nullptr;
};

}  // namespace lansong::qt
