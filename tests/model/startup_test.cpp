#include "model/startup.h"

#include <gtest/gtest.h>

#include "foundation/files.h"
#include "model/main_window_model.h"

namespace lansong {
namespace {

TEST(StartupSaveFolder, IsTheWorkingFolderUnlessAnArchiveToolUnpackedUsThere) {
    const struct {
        Text working;
        Text expected;
    } cases[] = {
        {"/home/u/pictures", "/home/u/pictures"},
        {"/tmp/Rar$EXa1234.5678", "/home/u"},
        {"/tmp/x/Rar$/y", "/home/u"},
        {"/tmp/rar$EX", "/tmp/rar$EX"},  // case-sensitive
        {"/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startupSaveFolder(c.working, "/home/u"), c.expected) << c.working;
    }
}

TEST(FillSaveFolder, TakesTheProcessWorkingFolder) {
    MainWindowModel model;
    fillSaveFolder(model);
    EXPECT_EQ(model.text(Control::saveFolderBox), workingDirectory());
    EXPECT_FALSE(model.enabled(Control::saveFolderBox));
}

}  // namespace
}  // namespace lansong
