// The engine's message boxes in Qt (see qt_host.h).
#include "views/qt/qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "foundation/edge_encoding.h"
#include "model/initial_texts.h"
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

WallAnswer QtHost::askAtWall(const Text& message, const Text& title) {
    QMessageBox box(QMessageBox::Warning, qtText(title), qtText(message), QMessageBox::NoButton,
                    parent_);
    QPushButton* open = box.addButton(qtText(openInBrowserCaption()), QMessageBox::ActionRole);
    QPushButton* goOn = box.addButton(qtText(goOnCaption()), QMessageBox::AcceptRole);
    QPushButton* stop = box.addButton(qtText(stopCaption()), QMessageBox::RejectRole);
    box.setDefaultButton(open);
    box.setEscapeButton(stop);
    box.exec();
    if (box.clickedButton() == open) return WallAnswer::openInBrowser;
    if (box.clickedButton() == goOn) return WallAnswer::goOn;
    return WallAnswer::stop;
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
