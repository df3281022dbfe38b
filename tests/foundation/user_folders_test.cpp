// The pictures folder as a Linux desktop names it: the environment, user-dirs.dirs, then the
// usual names below home, then home itself.
#include "foundation/user_folders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/native_path.h"
#include "support/environment_override.h"
#include "support/temp_folder.h"

namespace lansong {
namespace {

using testing::EnvironmentOverride;
using testing::TempFolder;

// A home of the test's own, with neither variable set and no user-dirs.dirs unless asked.
class UserFoldersTest : public ::testing::Test {
protected:
    std::string home() const { return folder.native("home"); }
    void make(const std::string& below) { ASSERT_TRUE(testing::makeNativeFolder(home() + below)); }
    void userDirs(const std::string& content) {
        make("/.config");
        testing::writeNativeFile(home() + "/.config/user-dirs.dirs", content);
    }
    std::string pictures() const { return nativePath(picturesDirectory()); }

    TempFolder folder;
    bool made = testing::makeNativeFolder(folder.native("home"));
    EnvironmentOverride homeVariable{"HOME", folder.native("home").c_str()};
    EnvironmentOverride config{"XDG_CONFIG_HOME", nullptr};
    EnvironmentOverride pictureVariable{"XDG_PICTURES_DIR", nullptr};
};

TEST_F(UserFoldersTest, WithoutAnyPicturesFolderItIsHome) {
    EXPECT_EQ(pictures(), home());
}

TEST_F(UserFoldersTest, TheUsualNamesBelowHomeWhicheverIsThere) {
    make("/图片");
    EXPECT_EQ(pictures(), home() + "/图片");
    make("/Pictures");
    EXPECT_EQ(pictures(), home() + "/Pictures");
}

TEST_F(UserFoldersTest, UserDirsNamesItRelativeToHomeOrAbsolutely) {
    make("/Pictures");
    make("/照 片");
    const struct {
        std::string file;
        std::string expected;
    } cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/照 片\"\n", "/照 片"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_PICTURES_DIR=\"" + home() + "/照 片\"\r\n",
         "/照 片"},
        // The last assignment wins, as in the shell.
        {"XDG_PICTURES_DIR=\"$HOME/照 片\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/Pictures"},
        // A folder that is not there, a value without quotes, a relative one: the usual name.
        {"XDG_PICTURES_DIR=\"$HOME/gone\"\n", "/Pictures"},
        {"XDG_PICTURES_DIR=$HOME/照 片\n", "/Pictures"},
        {"XDG_PICTURES_DIR=\"照 片\"\n", "/Pictures"},
    };
    for (const auto& c : cases) {
        userDirs(c.file);
        EXPECT_EQ(pictures(), home() + c.expected) << c.file;
    }
    // XDG_CONFIG_HOME says where the file is.
    testing::writeNativeFile(folder.native("user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/照 片\"\n");
    const EnvironmentOverride elsewhere("XDG_CONFIG_HOME", folder.path().c_str());
    EXPECT_EQ(pictures(), home() + "/照 片");
}

TEST_F(UserFoldersTest, TheEnvironmentComesFirstWhenItsFolderIsThere) {
    make("/Pictures");
    make("/shots");
    userDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
    {
        const EnvironmentOverride set("XDG_PICTURES_DIR", (home() + "/shots").c_str());
        EXPECT_EQ(pictures(), home() + "/shots");
    }
    const EnvironmentOverride missing("XDG_PICTURES_DIR", (home() + "/gone").c_str());
    EXPECT_EQ(pictures(), home() + "/Pictures");
}

TEST_F(UserFoldersTest, FolderExistsOnlyForAFolder) {
    testing::writeNativeFile(home() + "/file", "x");
    make("/folder");
    EXPECT_TRUE(folderExists(textOfNativePath(home() + "/folder")));
    EXPECT_FALSE(folderExists(textOfNativePath(home() + "/file")));
    EXPECT_FALSE(folderExists(textOfNativePath(home() + "/missing")));
    EXPECT_FALSE(folderExists(Text()));
}

}  // namespace
}  // namespace lansong
