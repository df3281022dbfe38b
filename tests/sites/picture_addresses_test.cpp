#include "sites/picture_addresses.h"

#include <gtest/gtest.h>

namespace lansong {
namespace {

TEST(PictureAddressesTest, AVariantGivesItsOriginal) {
    const struct {
        const char* address;
        const char* original;
        const char* extension;
    } cases[] = {
        {"https://img.alicdn.com/imgextra/i1/2/O1CN01a_!!2.jpg_430x430q90.jpg",
         "https://img.alicdn.com/imgextra/i1/2/O1CN01a_!!2.jpg", ".jpg"},
        {"https://img.alicdn.com/i4/O1CN01b_!!0-item_pic.jpg_400x400Q50s50.jpg_.webp",
         "https://img.alicdn.com/i4/O1CN01b_!!0-item_pic.jpg", ".jpg"},
        {"https://img.alicdn.com/i4/X.jpg_.webp", "https://img.alicdn.com/i4/X.jpg", ".jpg"},
        {"https://img.alicdn.com/i4/X.jpg_q90.jpg", "https://img.alicdn.com/i4/X.jpg", ".jpg"},
        {"https://img.alicdn.com/i4/X.PNG_60x60.jpg", "https://img.alicdn.com/i4/X.PNG", ".png"},
        {"https://cbu01.alicdn.com/img/ibank/X.220x220.jpg",
         "https://cbu01.alicdn.com/img/ibank/X.jpg", ".jpg"},
        {"https://cbu01.alicdn.com/img/ibank/X.310x310xz.png",
         "https://cbu01.alicdn.com/img/ibank/X.png", ".png"},
        {"https://cbu01.alicdn.com/img/ibank/X.search.jpg",
         "https://cbu01.alicdn.com/img/ibank/X.jpg", ".jpg"},
        {"https://cbu01.alicdn.com/img/ibank/X.summ.jpg",
         "https://cbu01.alicdn.com/img/ibank/X.jpg", ".jpg"},
        // Originals stay as they are: an underscore before the extension is part of the name.
        {"https://img.alicdn.com/i4/O1CN01a_!!0-item_pic.jpg",
         "https://img.alicdn.com/i4/O1CN01a_!!0-item_pic.jpg", ".jpg"},
        {"https://x/a.b.c.gif", "https://x/a.b.c.gif", ".gif"},
        {"https://x/v.jpg_/2/x", "https://x/v.jpg_/2/x", ".jpg"},
        {"https://x/noextension", "https://x/noextension", ".jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(originalPicture(c.address), c.original) << c.address;
        EXPECT_EQ(originalExtension(c.address), c.extension) << c.address;
    }
}

TEST(PictureAddressesTest, AProtocolRelativeAddressTakesThePagesScheme) {
    const struct {
        const char* address;
        const char* page;
        const char* absolute;
    } cases[] = {
        {"//img.alicdn.com/a.jpg", "https://item.taobao.com/item.htm?id=1",
         "https://img.alicdn.com/a.jpg"},
        {"//img.alicdn.com/a.jpg", "http://127.0.0.1:8080/item.htm", "http://img.alicdn.com/a.jpg"},
        {"/a.jpg", "https://detail.tmall.com/item.htm?id=1", "https://detail.tmall.com/a.jpg"},
        {"http://x/a.jpg", "https://y/", "http://x/a.jpg"},
        {"a.jpg", "https://y/z", "a.jpg"},
        {"//x/a.jpg", "", "http://x/a.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(absoluteAddress(c.address, c.page), c.absolute) << c.address << " " << c.page;
    }
}

TEST(PictureAddressesTest, APictureIsNamedByItsExtensionAnywhereInItsLastSegment) {
    EXPECT_TRUE(namesPicture("https://x/a.JPG"));
    EXPECT_TRUE(namesPicture("https://x/a.jpg_.webp"));
    EXPECT_TRUE(namesPicture("https://x/a.webp?x=1"));
    EXPECT_FALSE(namesPicture("https://x/pictures.jpg/item.htm"));
    EXPECT_FALSE(namesPicture("https://x/video.mp4"));
}

}  // namespace
}  // namespace lansong
