/*
 * Checks how a file name is altered so that Windows accepts it, first on single names through a
 * table, then, in Windows builds, on whole paths.
 */
#include "foundation/windows_names.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/edge_encoding.h"
#include "foundation/native_path.h"

namespace lansong {
namespace {

struct NameCase {
    const char* name;
    const char* accepted;
};

class WindowsNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsNameTest, ReplacesOnlyWhatWindowsRefuses) {
    EXPECT_EQ(windowsAcceptedName(GetParam().name), GetParam().accepted);
}

// Refused punctuation becomes its full-width form; control characters and trailing dots or spaces
// become underscores, though "." and ".." stay. A reserved stem gets an underscore before its
// extension, even with a space after it. "NUL." gains two: one for the stem, one for the dot.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsNameTest,
    ::testing::Values(
        NameCase{"主图1.jpg", "主图1.jpg"}, NameCase{"a b.c-d_e(1)", "a b.c-d_e(1)"},
        NameCase{".", "."}, NameCase{"..", ".."}, NameCase{".hidden", ".hidden"},
        NameCase{"型号:XL*2?", "型号：XL＊2？"}, NameCase{"\"a\"<b>|c", "＂a＂＜b＞｜c"},
        NameCase{"tab\there\x01", "tab_here_"}, NameCase{"宝贝.", "宝贝_"},
        NameCase{"name. . ", "name____"}, NameCase{"...", "___"}, NameCase{"CON", "CON_"},
        NameCase{"con.txt", "con_.txt"}, NameCase{"Nul.tar.gz", "Nul_.tar.gz"},
        NameCase{"AUX .jpg", "AUX _.jpg"}, NameCase{"prn", "prn_"}, NameCase{"COM1", "COM1_"},
        NameCase{"lpt9.csv", "lpt9_.csv"}, NameCase{"COM0", "COM0"}, NameCase{"COM10", "COM10"},
        NameCase{"CONSOLE", "CONSOLE"}, NameCase{"NUL.", "NUL__"}));

#ifdef _WIN32
TEST(WindowsPathTest, TheMappingAppliesToEveryNameButTheDrive) {
    // The drive's colon stays while the one in a folder name is widened.
    EXPECT_EQ(nativePath(textOfUtf8("C:\\店铺\\型号:XL\\CON\\1.jpg")),
              "C:\\店铺\\型号：XL\\CON_\\1.jpg");
    EXPECT_EQ(nativePath("\\\\server\\share\\a?b"), "\\\\server\\share\\a？b");
    // Doubled separators collapse here, unlike the leading pair of a server path; a trailing one
    // survives.
    EXPECT_EQ(nativePath("a/b//c\\"), "a\\b\\c\\");
}
#endif

}  // namespace
}  // namespace lansong
