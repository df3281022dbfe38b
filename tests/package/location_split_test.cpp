#include "package/location_split.h"

#include <gtest/gtest.h>

#include "package/package_test_bed.h"

namespace lansong {
namespace {

using testing::gbk;

TEST(SplitLocationTest, ProvinceAndCity) {
    const struct {
        const char* location;
        const char* province;
        const char* city;
    } cases[] = {
        {"浙江杭州", "浙江", "杭州"},
        {"黑龙江哈尔滨", "黑龙江", "哈尔滨"},  // four bytes would cut after 黑龙
        {"内蒙古呼和浩特", "内蒙古", "呼和浩特"},
        {"广东省深圳市", "广东省", "深圳市"},  // the longer name wins
        {"新疆维吾尔自治区乌鲁木齐", "新疆维吾尔自治区", "乌鲁木齐"},
        {"浙江 杭州", "浙江", "杭州"},  // a space splits first
        {"黑龙江  哈尔滨 ", "黑龙江", "哈尔滨"},
        {"Hong Kong", "Hong", "Kong"},
        {"北京", "北京", "北京"},        // four bytes or fewer: itself twice
        {"黑龙江", "黑龙江", "黑龙江"},  // a province alone
        {"", "", ""},
        {"海外", "海外", "海外"},
        {"日本东京都", "日本", "京都"},  // no province: four bytes at each end
        {"A日本东京", "A日", "东京"},    // ... never inside a character
        {"Tokyo", "Toky", "okyo"},
    };
    for (const auto& c : cases) {
        const Location location = splitLocation(gbk(c.location));
        EXPECT_EQ(location.province, gbk(c.province)) << c.location;
        EXPECT_EQ(location.city, gbk(c.city)) << c.location;
    }
}

}  // namespace
}  // namespace lansong
