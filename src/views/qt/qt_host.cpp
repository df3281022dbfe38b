/*
 * Shows the engine's messages and yes/no questions as modal Qt boxes, turning GBK text into Qt
 * strings first.
 */
#include "views/qt/qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "foundation/edge_encoding.h"
#include "model/window_helpers.h"

#include "views/qt/qt_text.h"

namespace lansong::qt {
namespace {

void showBox(QWidget* parent, const QString& message, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace

void QtHost::showMessage(const Text& message, const Text& title) {
    const QString shownMessage = qtText(message);
    const QString shownTitle = qtText(title);
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        showBox(parent_, shownMessage, shownTitle);
        return;
    }
    if (!toGuiThread_) return;  // no window yet to show it over
    // The strings are captured by value, as the caller may have returned before the box opens. The
    // QPointer turns null if the window goes first, and the box then has no parent.
    toGuiThread_([parent = parent_, shownMessage, shownTitle] {
        showBox(parent, shownMessage, shownTitle);
    });
}

bool askYesNo(QWidget* parent, const Text& question) {
    QMessageBox box(QMessageBox::Question, qtText(defaultMessageTitle()), qtText(question),
                    QMessageBox::NoButton, parent);
    // The window's own words, whatever language Qt's buttons are in.
    QPushButton* yes = box.addButton(qtText(GBK_TEXT("是")), QMessageBox::YesRole);
    box.setDefaultButton(yes);
    // Escape or closing the box counts as 否, so the answer is false.
    box.setEscapeButton(box.addButton(qtText(GBK_TEXT("否")), QMessageBox::NoRole));
    box.exec();
    // exec() gives no standard button for added ones, so the clicked button is compared.
    return box.clickedButton() == yes;
}

}  // namespace lansong::qt
