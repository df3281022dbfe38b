#include "model/startup.h"

#include "foundation/files.h"

namespace lansong {

Text startupSaveFolder(const Text& workingDir, const Text& homeDir) {
    return findText(workingDir, "Rar$") != -1 ? homeDir : workingDir;
}

void fillSaveFolder(MainWindowModel& model) {
    model.setText(Control::saveFolderBox, startupSaveFolder(workingDirectory(), homeDirectory()));
}

}  // namespace lansong
