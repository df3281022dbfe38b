#include "views/qt/desktop_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/native_path.h"
#include "views/qt/qt_text.h"

namespace lansong::qt {

// Results are not looked at: the desktop shows its own complaint when it can't open something.
void DesktopOpener::openAddress(const Text& address) {
    QDesktopServices::openUrl(QUrl(qtText(address)));
}

void DesktopOpener::shellOpen(const Text& path) {
    if (path.empty()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(nativePath(path))));
}

}  // namespace lansong::qt
