// The address from which a job would fetch a page's description: the part of the saved page
// that holds the description as the page shows it is filed under it, so that the job reads it
// in place of fetching that address.
#pragma once

#include <string>

namespace lansong {

// The first address of the first description the page's shape names (UTF-8); empty when it
// names none.
std::string descriptionAddressOf(const std::string& pageAddress, const std::string& html);

}  // namespace lansong
