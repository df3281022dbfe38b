#include "views/qt/skin.h"

#include <QFile>

#include "views/qt/resources.h"

namespace lansong::qt {

bool applySkin(QApplication& app) {
    ensureResources();
    QFile sheet(QStringLiteral(":/lansong/skin.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) return false;
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}

}  // namespace lansong::qt
