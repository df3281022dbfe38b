#include "foundation/plain_names.h"

#include <gtest/gtest.h>

#include "foundation/edge_encoding.h"

namespace lansong {
namespace {

TEST(PlainNamesTest, ControlCharactersBecomeSpacesAndTheRestStays) {
    const struct {
        const char* what;
        Text in;
        Text out;
    } rows[] = {
        {"C0: ESC, BEL, CR, LF, TAB", "a\x1b[31mb\x07\r\n\tc", "a [31mb    c"},
        {"DEL",
         "a\x7f"
         "b",
         "a b"},
        {"C1 as the edges give it",
         textOfUtf8("a\xc2\x85"
                    "b\xc2\x9b"
                    "c"),
         "a b c"},
        {"the character after C1 stays",
         textOfUtf8("\xc2\xa0"
                    "x"),
         textOfUtf8("\xc2\xa0"
                    "x")},
        {"GBK, whose second bytes hold no control", textOfUtf8("宝贝[描述]"),
         textOfUtf8("宝贝[描述]")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(controlsAsSpaces(row.in), row.out);
    }
}

}  // namespace
}  // namespace lansong
