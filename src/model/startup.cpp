#include "model/startup.h"

#include "foundation/files.h"
#include "foundation/native_path.h"
#include "model/window_helpers.h"
#include "model/window_layout.h"

namespace lansong {

Text startupSaveFolder(const Text& workingDir, const Text& homeDir) {
    return findText(workingDir, "Rar$") != -1 ? homeDir : workingDir;
}

void fillSaveFolder(MainWindowModel& model) {
    model.setText(Control::saveFolderBox, startupSaveFolder(workingDirectory(), homeDirectory()));
}

bool goOnOrGiveWay(bool claimed, Host& host) {
    if (claimed) return true;
    showMessage(host, secondStartMessage(), secondStartTitle());
    return false;
}

HttpClientOptions desktopHttpOptions() {
    HttpClientOptions options;
    const Text cookies = configDirectory() + "cookies.txt";
    if (fileExists(cookies)) options.cookieFile = nativePath(cookies);
    return options;
}

}  // namespace lansong
