// Qt's own texts in Chinese (see qt_translations.h).
#include "views/qt/qt_translations.h"

#include <QLibraryInfo>
#include <QTranslator>

namespace lansong::qt {

bool installQtTranslations(QCoreApplication& app) {
    // The application owns it, since an installed translator must outlive this call.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator)) {
        return true;
    }
    delete translator;
    return false;
}

}  // namespace lansong::qt
