#include "foundation/native_path.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string lastName(const std::string& path) {
    return path.substr(path.find_last_of("/\\") + 1);
}

// The expected native form written with "/": Windows separates with "\\".
std::string systemForm(std::string path) {
#ifdef _WIN32
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

// Whether the edges have all of GB18030, whose four-byte characters escape a path's bytes:
// Windows without code page 54936 (wine) has only GBK's.
bool edgesHaveGb18030() {
#ifdef _WIN32
    return ::IsValidCodePage(54936) != 0;
#else
    return true;
#endif
}

struct MappingCase {
    const char* name;
    Text path;
    std::string native;
};

class NativePathMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(NativePathMappingTest, MapsToTheNativeForm) {
    EXPECT_EQ(nativePath(GetParam().path), systemForm(GetParam().native));
}

INSTANTIATE_TEST_SUITE_P(
    NativePath, NativePathMappingTest,
    ::testing::Values(
        MappingCase{"Backslashes", "c:\\shop\\1.jpg", "c:/shop/1.jpg"},
        MappingCase{"DoubledSeparators", "\\tmp\\\\shop//a\\/b.jpg", "/tmp/shop/a/b.jpg"},
        MappingCase{"TrailingSeparatorKept", "\\tmp\\shop\\", "/tmp/shop/"},
        MappingCase{"Relative", "shop\\a.jpg", "shop/a.jpg"},
        // 图片\主图.jpg
        MappingCase{"GbkNames", "\\tmp\\\xCD\xBC\xC6\xAC\\\xD6\xF7\xCD\xBC.jpg",
                    "/tmp/\xE5\x9B\xBE\xE7\x89\x87/\xE4\xB8\xBB\xE5\x9B\xBE.jpg"},
        // 昞 is 95 5C in GBK: its second byte is a backslash but no separator.
        MappingCase{"TrailByteIsBackslash", "\\tmp\\a\x95\x5C\\b.jpg", "/tmp/a\xE6\x98\x9E/b.jpg"},
        MappingCase{"TrailByteIsBackslashAtTheEnd", "\\tmp\\a\x95\x5C", "/tmp/a\xE6\x98\x9E"}),
    [](const ::testing::TestParamInfo<MappingCase>& mapping) { return mapping.param.name; });

TEST(NativePathTest, ConvertsThroughTheEdgeEncoding) {
    const Text name = textOfUtf8("宝贝详情.html");
    EXPECT_EQ(name, "\xB1\xA6\xB1\xB4\xCF\xEA\xC7\xE9.html");
    EXPECT_EQ(nativePath("\\tmp\\" + name), systemForm("/tmp/宝贝详情.html"));
    EXPECT_EQ(textOfNativePath("/tmp/宝贝详情.html"), "/tmp/" + name);
}

// Bytes that are not GBK (a stray 0x80, 0xFF, a lead byte at the end or before a backslash)
// still give a usable name, the same each time, and come back to the same name. (A name that
// ends in half a character comes back as another Text for it: a separator after the Text
// would complete that character.)
TEST(NativePathTest, BytesThatAreNotGbkStillMapToAValidNameAndBack) {
    const std::vector<Text> names = {
        "a\x80"
        "b.jpg",
        "\xFF\xFF.jpg",
        "x\xFE",
        "\x80\x5C"
        "c",
        "\x81",
        "ok\xCD\xBC\x80.png",
    };
    for (const Text& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        const std::string native = nativePath(name);
        EXPECT_TRUE(isValidUtf8(native));
        EXPECT_EQ(native.find_first_of("/\\"), std::string::npos)
            << "a byte of the name became a separator";
        EXPECT_EQ(nativePath(name), native);
        EXPECT_EQ(nativePath(textOfNativePath(native)), native);
        if (edgesHaveGb18030()) {
            EXPECT_EQ(nativePath(textOfNativePath(native) + "\\x"), native + systemForm("/x"));
        }
    }
}

// A folder the system names (the save folder, the current directory) is used exactly as it
// is, with the job's names below it: bytes that are not UTF-8, characters that the edges use
// for raw bytes and a backslash inside a name are kept, and none joins the separator after it.
TEST(NativePathTest, AFolderOfTheSystemMapsBackToItsExactBytes) {
    if (!edgesHaveGb18030()) GTEST_SKIP() << "this system has no GB18030 code page";
    const std::string folders[] = {
#ifdef _WIN32
        // Windows names are UTF-16: always UTF-8 here, never with a backslash inside.
        "C:\\x\\a\xEF\x9C\xAF"
        "b",                                // U+F72F, which stands for the byte "/" of a Text
        "C:\\x\\\xEF\x9E\x80\xEF\x9D\xA2",  // U+F780 U+F762: raw bytes of a Text that is not GBK
        "\\x\\\xEF\x9F\xBE",                // U+F7FE alone
        "C:\\x\\\xF0\x9F\x98\x80",          // U+1F600, outside GBK
        "\\\\server\\share\\\xE5\xB2\x9A\xE6\x9D\xBE",  // 岚松
        "relative\\\xEF\x9F\xA9",
#else
        "/x/latin\xE9",  // Latin-1: E9 and a backslash would be one GBK character
        "/x/a\xEF\x9C\xAF"
        "b",                            // U+F72F, which stands for the byte "/" of a Text
        "/x/\xEF\x9E\x80\xEF\x9D\xA2",  // U+F780 U+F762: raw bytes of a Text that is not GBK
        "/x/\xEF\x9F\xBE",              // U+F7FE alone
        "/x/a\\b",                      // a backslash is no separator here
        "/x/\xFF\xFE\x80",
        "/x/\xC3",                      // the first half of a UTF-8 character
        "/x/\xE5\xB2\x9A\xE6\x9D\xBE",  // 岚松
        "relative/\xE9",
        "\xE9",
#endif
    };
    for (const std::string& native : folders) {
        SCOPED_TRACE(::testing::PrintToString(native));
        const Text folder = textOfNativePath(native);
        EXPECT_EQ(nativePath(folder), native);
        EXPECT_EQ(nativePath(folder + "\\job\\1.jpg"), native + systemForm("/job/1.jpg"));
    }
    // Names that need no escape keep their plain Text.
    EXPECT_EQ(textOfNativePath(systemForm("/x/\xE5\xB2\x9A\xE6\x9D\xBE")),
              systemForm("/x/\xE1\xB0\xCB\xC9"));
}

// Escaped bytes are cut where they stand when a name is too long: going back over them as if
// they were a UTF-8 character could leave nothing of the name. (Windows gives no such bytes.)
#ifndef _WIN32
TEST(NativePathTest, ALongNameOfEscapedBytesKeepsItsStem) {
    const Text name = textOfNativePath(std::string(300, '\x80') + ".jpg");
    const std::string native = nativePath("\\tmp\\" + name);
    const std::string last = lastName(native);
    EXPECT_EQ(last.size(), kMaxNameBytes);
    EXPECT_EQ(last, std::string(kMaxNameBytes - 4, '\x80') + ".jpg");
}
#endif

TEST(NativePathTest, ShortensALongNameAtACharacterKeepingItsExtension) {
    Text stem;
    for (int i = 0; i < 150; ++i) stem += "\xCD\xBC";  // 图: 2 bytes in GBK, 3 in UTF-8
    const std::string fullStem = utf8OfText(stem);
    ASSERT_EQ(fullStem.size(), 450u);

    const std::string native = nativePath("\\tmp\\" + stem + ".jpg");
    const std::string name = lastName(native);
    EXPECT_EQ(native.substr(0, 5), systemForm("/tmp/"));
    EXPECT_LE(name.size(), kMaxNameBytes);
    EXPECT_GT(name.size(), kMaxNameBytes - 3) << "more than a character was dropped";
    EXPECT_TRUE(isValidUtf8(name));
    EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
    EXPECT_EQ(fullStem.compare(0, name.size() - 4, name, 0, name.size() - 4), 0);

    // Every level is held to the limit, not only the last.
    const std::string folders = nativePath(stem + "\\" + stem);
    EXPECT_LE(lastName(folders).size(), kMaxNameBytes);
    EXPECT_EQ(folders, lastName(folders) + systemForm("/") + lastName(folders));
}

TEST(NativePathTest, KeepsANameThatFits) {
    const Text name = std::string(kMaxNameBytes - 4, 'n') + ".jpg";
    EXPECT_EQ(nativePath(name), name);
    EXPECT_EQ(nativePath(name + "x").size(), kMaxNameBytes);
}

}  // namespace
}  // namespace lansong
