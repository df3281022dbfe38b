#include "sites/site_rules.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

// The item an address names, and whether its record goes into the data package.
TEST(SiteRules, TheItemOfAnAddress) {
    const struct {
        const char* address;
        const char* itemId;
        bool exportable;
    } cases[] = {
        {"https://item.taobao.com/item.htm?spm=a1z10&id=520123&ns=1", "520123", true},
        {"https://detail.tmall.com/item.htm?id=7", "7", true},
        {"https://detail.1688.com/offer/55.html", "", true},
        {"https://shop.taobao.com/index.htm", "", false},
        {"http://x/?uid=9&id=6", "9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(itemIdOf(c.address), c.itemId) << c.address;
        EXPECT_EQ(isExportableAddress(c.address), c.exportable) << c.address;
    }
    EXPECT_TRUE(isAlibabaAddress("https://detail.1688.com/offer/55.html"));
    EXPECT_FALSE(isAlibabaAddress("https://item.taobao.com/item.htm?id=1"));
}

}  // namespace
}  // namespace lansong
