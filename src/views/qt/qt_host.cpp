#include "views/qt/qt_host.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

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
    toGuiThread_([parent = parent_, shownMessage, shownTitle] {
        showBox(parent, shownMessage, shownTitle);
    });
}

}  // namespace lansong::qt
