/*
 * Checks how csvRecord turns values into one line: it joins them with commas and quotes a value
 * when its flag asks for it, or when a comma, quote, CR or LF inside would break the record.
 */
#include "package/csv_record.h"

#include <gtest/gtest.h>

#include "package/package_test_bed.h"

namespace lansong {
namespace {

using testing::gbk;

TEST(CsvRecordTest, BareValuesAreWrittenAsTheyAre) {
    const RecordValues values = {{"0", false}, {"", false}, {";", false}, {gbk("小明|||"), false}};
    EXPECT_EQ(csvRecord(values), "0,,;," + gbk("小明|||"));
}

TEST(CsvRecordTest, QuotedColumnsAreAlwaysQuotedWithTheirQuotesDoubled) {
    // Quotes that already stand in a pair are doubled again: a""b holds two and is written with
    // four, so a reader gets back exactly two.
    const RecordValues values = {{"", true}, {"200", true}, {"a\"\"b", true}, {"\"", true}};
    EXPECT_EQ(csvRecord(values), R"("","200","a""""b","""")");
}

TEST(CsvRecordTest, BareValuesThatWouldBreakTheRecordAreQuoted) {
    // A lone CR or LF is enough to need quotes, while spaces, semicolons and bars stay bare.
    const std::pair<Text, Text> cases[] = {
        {"a,b", R"("a,b")"},  {"a\"b", R"("a""b")"}, {"a\r\nb", "\"a\r\nb\""},
        {"a\nb", "\"a\nb\""}, {"a\rb", "\"a\rb\""},  {"a b;c|||", "a b;c|||"},
    };
    for (const auto& [value, written] : cases) {
        EXPECT_EQ(csvRecord({{value, false}}), written) << value;
    }
}

// A quote right after a lead byte is still a quote to a byte-wise reader.
TEST(CsvRecordTest, QuotesAreFoundByByteNotByCharacter) {
    EXPECT_EQ(csvRecord({{"\xB0\"", true}}), "\"\xB0\"\"\"");
    EXPECT_EQ(csvRecord({{"\xB0\"", false}}), "\"\xB0\"\"\"");
}

}  // namespace
}  // namespace lansong
