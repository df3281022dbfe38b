// "失败的项": the last job's failures at once, a row each (line, its address, what failed and
// why), with the copy of the failed addresses and the retry of the failed lines at hand.
#pragma once

#include <QDialog>
#include <functional>

#include "model/job_failures.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace lansong::qt {

class FailuresDialog : public QDialog {
    Q_OBJECT

public:
    // `copy` and `retry` are the window's own actions of the same names.
    FailuresDialog(std::function<void()> copy, std::function<void()> retry, QWidget* parent);

    // Shows these failures; the retry button is enabled as `canRetry` says.
    void showFailures(const JobFailures& failures, bool canRetry);
    QTreeWidget* list() const { return list_; }

private:
    QLabel* heading_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* retryButton_ = nullptr;
};

}  // namespace lansong::qt
