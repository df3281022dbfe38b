#include "views/qt/skin.h"

#include <QFile>

#include "model/window_layout.h"
#include "views/qt/resources.h"

namespace lansong::qt {

bool applySkin(QApplication& app) {
    ensureResources();
    QFile sheet(QStringLiteral(":/lansong/skin.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) return false;
    QString text = QString::fromUtf8(sheet.readAll());
    for (const auto& [name, colour] : namedSkinColours()) {
        text.replace(QStringLiteral("@%1@").arg(QString::fromUtf8(name)),
                     QStringLiteral("#%1%2%3")
                         .arg(colour.red, 2, 16, QLatin1Char('0'))
                         .arg(colour.green, 2, 16, QLatin1Char('0'))
                         .arg(colour.blue, 2, 16, QLatin1Char('0')));
    }
    app.setStyleSheet(text);
    return true;
}

}  // namespace lansong::qt
