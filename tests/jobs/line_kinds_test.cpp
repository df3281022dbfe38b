#include "jobs/line_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace lansong {
namespace {

struct LineCase {
    std::string line;
    LineKind kind;
};

class LineKindTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineKindTest, TheEndingAloneDecides) {
    EXPECT_EQ(classifyLine(GetParam().line), GetParam().kind) << GetParam().line;
}

const LineCase kLineCases[] = {
    {"http://img.example.com/a/b.jpg", LineKind::DirectPicture},
    {"http://img.example.com/a/b.gif", LineKind::DirectPicture},
    {"http://img.example.com/a/b.png", LineKind::DirectPicture},
    {"http://img.example.com/a/b.jpg_.webp", LineKind::DirectPicture},
    {"http://img.example.com/a/b.png_400x400.jpg_.webp", LineKind::DirectPicture},
    {"http://img.example.com/a/b.webp", LineKind::ItemPage},  // only "_.webp" counts
    {"D:\\shop\\export.csv", LineKind::DataPackageFile},
    {"export.csv", LineKind::DataPackageFile},

    // Case-sensitive, byte for byte, at the very end.
    {"http://img.example.com/a/B.JPG", LineKind::ItemPage},
    {"http://img.example.com/a/b.Jpg", LineKind::ItemPage},
    {"D:\\shop\\EXPORT.CSV", LineKind::ItemPage},
    {"http://img.example.com/a/b.jpg ", LineKind::ItemPage},
    {"http://img.example.com/a/b.jpg\t", LineKind::ItemPage},
    {"http://img.example.com/a/b.jpg?x=1", LineKind::ItemPage},
    {"http://img.example.com/a/b.jpg#top", LineKind::ItemPage},
    {"http://item.taobao.com/item.htm?id=123", LineKind::ItemPage},

    // Shorter than a suffix: compared whole.
    {".jpg", LineKind::DirectPicture},
    {".csv", LineKind::DataPackageFile},
    {"jpg", LineKind::ItemPage},
    {".", LineKind::ItemPage},
    {"x", LineKind::ItemPage},
    {"_.webp", LineKind::DirectPicture},
    {".webp", LineKind::ItemPage},
    {" ", LineKind::ItemPage},
    {"", LineKind::Empty},

    // GBK before the suffix changes nothing.
    {"\xCD\xBC\xC6\xAC.jpg", LineKind::DirectPicture},
    {"\xCA\xFD\xBE\xDD.csv", LineKind::DataPackageFile},
};

INSTANTIATE_TEST_SUITE_P(Endings, LineKindTest, ::testing::ValuesIn(kLineCases));

}  // namespace
}  // namespace lansong
