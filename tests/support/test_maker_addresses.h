// Maker's addresses for the tests, one for each page, as a release build would set them (a
// default build leaves them empty).
#pragma once

#include "model/maker_addresses.h"

namespace lansong::testing {

inline MakerAddresses testMakerAddresses() {
    return {
        .shop = "https://shop.test/",
        .shopFavourite = "https://shop.test/favourite",
        .shopFavouriteLink = "https://shop.test/favourite-link",
        .serviceShopFavourite = "https://service.test/favourite",
        .site = "https://www.test/",
        .download = "https://www.test/download",
        .promoted = "https://www.test/uploader",
        .serviceChat1 = "https://chat.test/1",
        .serviceChat2 = "https://chat.test/2",
    };
}

}  // namespace lansong::testing
