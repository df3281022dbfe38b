/*
 * Builds the dialog's widgets once and refills them on each showFailures call. Copying and
 * retrying are callbacks handed in by the owner, so the dialog itself touches neither the
 * clipboard nor a job.
 */
#include "views/qt/failures_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/edge_encoding.h"
#include "views/qt/qt_text.h"

namespace lansong::qt {

FailuresDialog::FailuresDialog(std::function<void()> copy, std::function<void()> retry,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("failuresDialog"));
    setWindowTitle(qtText(failuresTitle()));
    resize(720, 360);

    heading_ = new QLabel(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("failuresList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    // Several rows can be selected, but the copy runs the same callback whatever the selection.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({qtText(GBK_TEXT("行")), qtText(GBK_TEXT("地址")),
                            qtText(GBK_TEXT("失败的项")), qtText(GBK_TEXT("原因"))});
    // The reason takes what the other columns leave: 60 + 220 + 260 = 540 of the 720 pixels, so a
    // little under 180 at first.
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 220);
    list_->setColumnWidth(2, 260);
    // The list's own right-click menu holds the copy, as the window's does.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyAction = new QAction(qtText(copyFailedAddressesCaption()), list_);
    connect(copyAction, &QAction::triggered, this, [copy] { copy(); });
    list_->addAction(copyAction);

    copyButton_ = new QPushButton(qtText(copyFailedAddressesCaption()), this);
    retryButton_ = new QPushButton(qtText(retryFailedCaption()), this);
    auto* closeButton = new QPushButton(qtText(GBK_TEXT("关闭")), this);
    connect(copyButton_, &QPushButton::clicked, this, [copy] { copy(); });
    connect(retryButton_, &QPushButton::clicked, this, [this, retry] {
        // The dialog is hidden before the retry begins; accept() does not delete it, so it can be
        // shown again.
        accept();
        retry();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton_);
    buttons->addWidget(retryButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

// Replaces the rows of the call before; with no failures the list is empty and the copy button is
// disabled.
void FailuresDialog::showFailures(const JobFailures& failures, bool canRetry) {
    heading_->setText(qtText(failuresHeading(failures)));
    list_->clear();
    // The rows are collected and added in one call, which spares the view an update per row; the
    // tree then owns them.
    QList<QTreeWidgetItem*> rows;
    for (const FailedItem& item : failures.items) {
        rows.append(new QTreeWidgetItem(QStringList{qtText(lineNumberText(item.line)),
                                                    qtText(item.lineAddress), qtText(item.subject),
                                                    qtText(item.reason)}));
    }
    list_->addTopLevelItems(rows);
    copyButton_->setEnabled(!failures.items.empty());
    retryButton_->setEnabled(canRetry);
}

}  // namespace lansong::qt
