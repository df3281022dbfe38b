// The maker's addresses of this build (see maker_addresses.h).
#include "model/maker_addresses.h"

#include "foundation/edge_encoding.h"
#include "model/settings.h"

namespace lansong {

const MakerAddresses& builtInMakerAddresses() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const MakerAddresses addresses = {
        .shop = textOfUtf8(settings::shopAddress),
        .shopFavourite = textOfUtf8(settings::shopFavouriteAddress),
        .shopFavouriteLink = textOfUtf8(settings::shopFavouriteLinkAddress),
        .serviceShopFavourite = textOfUtf8(settings::serviceShopFavouriteAddress),
        .site = textOfUtf8(settings::siteAddress),
        .download = textOfUtf8(settings::downloadAddress),
        .promoted = textOfUtf8(settings::promotedAddress),
        .serviceChat1 = textOfUtf8(settings::serviceChat1Address),
        .serviceChat2 = textOfUtf8(settings::serviceChat2Address),
    };
    return addresses;
}

Text linkAddressOf(Control link, const MakerAddresses& addresses) {
    switch (link) {
        case Control::serviceChatLink1:
            return addresses.serviceChat1;
        case Control::serviceChatLink2:
            return addresses.serviceChat2;
        case Control::shopFavouriteLink:
            return addresses.shopFavouriteLink;
        default:
            // Gives the same answer as a link whose address is unset, so one empty() test covers
            // both.
            return Text();
    }
}

}  // namespace lansong
