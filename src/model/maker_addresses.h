// The maker's pages that the menu, the links, the service picture and counterLabel open. A
// release build supplies them (settings.h); one left empty takes its entry, link or click away.
#pragma once

#include "foundation/text.h"
#include "model/control.h"

namespace lansong {

struct MakerAddresses {
    Text shop;
    Text shopFavourite;  // also counterLabel's click
    Text shopFavouriteLink;
    Text serviceShopFavourite;
    Text site;
    Text download;  // also the update notice's
    Text promoted;
    Text serviceChat1;  // office hours
    Text serviceChat2;  // every other hour
};

// The build's addresses, as GBK.
const MakerAddresses& builtInMakerAddresses();

// The address a link label opens; empty for any other control.
Text linkAddressOf(Control link, const MakerAddresses& addresses);

}  // namespace lansong
