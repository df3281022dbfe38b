// Opening addresses and files with the desktop's handlers (see desktop_opener.h).
#include "views/qt/desktop_opener.h"

#include <QDesktopServices>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"
#include "model/window_helpers.h"
#include "model/window_layout.h"
#include "views/qt/qt_text.h"

namespace lansong::qt {

// Without a given function, Qt's desktop services open the URL.
DesktopOpener::DesktopOpener(Host& host, OpenUrl open)
    : host_(host), open_(open ? std::move(open) : OpenUrl(&QDesktopServices::openUrl)) {}

void DesktopOpener::openAddress(const Text& address) {
    open(QUrl(qtText(address)), address);
}

void DesktopOpener::shellOpen(const Text& path) {
    // An empty path opens nothing and shows no message.
    if (path.empty()) return;
    const std::string native = nativePath(path);
    open(QUrl::fromLocalFile(QString::fromStdString(native)), textOfUtf8(native));
}

void DesktopOpener::open(const QUrl& url, const Text& shown) {
    if (open_(url)) return;
    showMessage(host_, cannotOpenMessage(shown));
}

}  // namespace lansong::qt
