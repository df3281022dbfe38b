#include "model/desktop_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/native_path.h"

namespace lansong {
namespace {

TEST(DesktopSettings, ReadsItsKeysKeepsTheRestAndWritesThemBack) {
    const DesktopSettings read = parseDesktopSettings(
        "# lansong\r\n"
        "\n"
        "save_folder=/home/u/图片/ shop \r\n"
        "zoom = 2\n"
        "no equals sign\n"
        "=no key\n"
        "help_page_version=7.1\n"
        "unfinished_job=/home/u/图片/20240506共淘图3个地址\n"
        "window_position=-1200,35\n"
        "zoom=3");
    EXPECT_EQ(read.saveFolder, textOfNativePath("/home/u/图片/ shop "));
    EXPECT_EQ(read.helpPageVersion, "7.1");
    EXPECT_EQ(read.unfinishedJob, textOfNativePath("/home/u/图片/20240506共淘图3个地址"));
    EXPECT_EQ(read.windowPosition, (ScreenPoint{-1200, 35}));
    ASSERT_EQ(read.others.size(), 1U);  // the later zoom wins
    EXPECT_EQ(read.others[0], (std::pair<std::string, std::string>("zoom", "3")));

    const std::string written = formatDesktopSettings(read);
    EXPECT_EQ(written, "save_folder=" + nativePath(read.saveFolder) +
                           "\nunfinished_job=" + nativePath(read.unfinishedJob) +
                           "\nwindow_position=-1200,35\nhelp_page_version=7.1\nzoom=3\n");
    EXPECT_EQ(formatDesktopSettings(parseDesktopSettings(written)), written);
}

TEST(DesktopSettings, EmptyValuesAndAFolderThatIsNoLineAreLeftOut) {
    EXPECT_EQ(formatDesktopSettings(DesktopSettings()), "");
    DesktopSettings broken;
    broken.saveFolder = textOfNativePath("/tmp/two\nlines");
    // A folder can't break the file's lines: it is left out where its name keeps the line break,
    // written as the system names it where a name can't hold one (Windows).
    const std::string written = formatDesktopSettings(broken);
    EXPECT_TRUE(written.empty() || written.find('\n') == written.size() - 1) << written;
    EXPECT_EQ(parseDesktopSettings("save_folder=\n").saveFolder, Text());
    // A place that is no pair of numbers is not taken: the window opens centred.
    for (const char* place : {"window_position=", "window_position=12", "window_position=1,2,3",
                              "window_position=a,b", "window_position=1, 2"}) {
        EXPECT_EQ(parseDesktopSettings(place).windowPosition, std::nullopt) << place;
    }
}

// The jobs' settings are written only where they differ from the defaults, and a value that is
// neither yes nor no is kept for whoever wrote it, the default taken meanwhile.
TEST(DesktopSettings, TheJobSettingsAreKeptOnlyWhereTheyDifferFromTheDefaults) {
    DesktopSettings settings;
    EXPECT_TRUE(settings.video);
    EXPECT_FALSE(settings.keepGoing);
    settings.video = false;
    settings.keepGoing = true;
    settings.userAgent = "ShopBrowser/3.0 (X11; a=b)";
    const std::string written = formatDesktopSettings(settings);
    EXPECT_EQ(written, "video=no\nkeep_going=yes\nuser_agent=ShopBrowser/3.0 (X11; a=b)\n");
    const DesktopSettings read = parseDesktopSettings(written);
    EXPECT_FALSE(read.video);
    EXPECT_TRUE(read.keepGoing);
    EXPECT_EQ(read.userAgent, settings.userAgent);

    const DesktopSettings odd = parseDesktopSettings("video=maybe\nkeep_going=1\n");
    EXPECT_TRUE(odd.video);
    EXPECT_FALSE(odd.keepGoing);
    EXPECT_EQ(formatDesktopSettings(odd), "video=maybe\nkeep_going=1\n");
}

}  // namespace
}  // namespace lansong
