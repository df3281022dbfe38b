// The dialog of the last job's failures (see failures_dialog.h).
#include "views/qt/failures_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/edge_encoding.h"
#include "views/qt/qt_text.h"

namespace lansong::qt {

FailuresDialog::FailuresDialog(FailureActions actions, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("failuresDialog"));
    setWindowTitle(qtText(failuresTitle()));
    resize(720, 360);

    heading_ = new QLabel(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("failuresList"));
    list_->setRootIsDecorated(false);
    // A long reason wraps in its column rather than being cut.
    list_->setWordWrap(true);
    list_->setUniformRowHeights(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({qtText(GBK_TEXT("行")), qtText(GBK_TEXT("地址")),
                            qtText(GBK_TEXT("失败的项")), qtText(GBK_TEXT("原因"))});
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 220);
    list_->setColumnWidth(2, 260);
    // The list's own right-click menu holds the copies, as the window's does.
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyAction = new QAction(qtText(copyFailedAddressesCaption()), list_);
    connect(copyAction, &QAction::triggered, this, [this] { actions_.copyAddresses(); });
    list_->addAction(copyAction);
    auto* copyDetails = new QAction(qtText(GBK_TEXT("复制失败的项及原因")), list_);
    connect(copyDetails, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(detailsText()); });
    list_->addAction(copyDetails);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { enableRemedies(); });

    copyButton_ = new QPushButton(qtText(copyFailedAddressesCaption()), this);
    retryButton_ = new QPushButton(qtText(retryFailedCaption()), this);
    browserButton_ = new QPushButton(qtText(remedyCaption(FailureRemedy::openInBrowser)), this);
    loginButton_ = new QPushButton(qtText(remedyCaption(FailureRemedy::useBrowserLogin)), this);
    auto* closeButton = new QPushButton(qtText(GBK_TEXT("关闭")), this);
    connect(copyButton_, &QPushButton::clicked, this, [this] { actions_.copyAddresses(); });
    connect(retryButton_, &QPushButton::clicked, this, [this] {
        accept();
        actions_.retry();
    });
    connect(browserButton_, &QPushButton::clicked, this, [this] {
        if (const FailedItem* item = offering(FailureRemedy::openInBrowser)) {
            actions_.openInBrowser(addressToOpen(*item));
        }
    });
    connect(loginButton_, &QPushButton::clicked, this, [this] {
        if (offering(FailureRemedy::useBrowserLogin) != nullptr) actions_.useBrowserLogin();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton_);
    buttons->addWidget(retryButton_);
    buttons->addWidget(browserButton_);
    buttons->addWidget(loginButton_);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_);
    layout->addLayout(buttons);
}

void FailuresDialog::showFailures(const JobFailures& failures, bool canRetry) {
    heading_->setText(qtText(failuresHeading(failures)));
    items_ = failures.items;
    list_->clear();
    QList<QTreeWidgetItem*> rows;
    for (const FailedItem& item : items_) {
        auto* row = new QTreeWidgetItem(QStringList{qtText(lineNumberText(item.line)),
                                                    qtText(item.lineAddress), qtText(item.subject),
                                                    qtText(item.reason)});
        // Every cell in full on hover, however narrow its column.
        for (int column = 0; column < row->columnCount(); ++column) {
            row->setToolTip(column, row->text(column));
        }
        rows.append(row);
    }
    list_->addTopLevelItems(rows);
    copyButton_->setEnabled(!failures.items.empty());
    retryButton_->setEnabled(canRetry);
    enableRemedies();
}

const FailedItem* FailuresDialog::offering(FailureRemedy remedy) const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return firstOffering(items_, remedy);
    const int row = list_->indexOfTopLevelItem(selected.front());
    if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
    const FailedItem& item = items_[static_cast<std::size_t>(row)];
    const std::vector<FailureRemedy> offered = remediesFor(item.why);
    return std::find(offered.begin(), offered.end(), remedy) != offered.end() ? &item : nullptr;
}

void FailuresDialog::enableRemedies() {
    for (const FailureRemedy remedy :
         {FailureRemedy::openInBrowser, FailureRemedy::useBrowserLogin}) {
        QPushButton* button = remedyButton(remedy);
        const bool offered = offering(remedy) != nullptr;
        button->setEnabled(offered);
        // Shown only where some failure of the list offers it.
        button->setVisible(firstOffering(items_, remedy) != nullptr);
    }
}

QString FailuresDialog::detailsText() const {
    JobFailures chosen;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        if (list_->selectedItems().isEmpty() || list_->topLevelItem(row)->isSelected()) {
            chosen.items.push_back(items_[static_cast<std::size_t>(row)]);
        }
    }
    return qtText(failuresListText(chosen)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace lansong::qt
