// What the shop sites' addresses and titles look like, for every page shape: where an address
// names its item, the hosts of the Alibaba branch, the marks the sites put in page titles, and
// the thumbnail endings of their picture addresses.
#pragma once

#include <vector>

#include "foundation/text.h"

namespace lansong {

// --- items ------------------------------------------------------------------------------------

// Whether the address names its item ("id=").
bool namesItem(const Text& address);
// The item number: what follows the first "id=" up to the next "&"; empty when there is none.
Text itemIdOf(const Text& address);

// The item-detail host of the Alibaba branch: an address without "id=" is exported only when
// it names it.
#ifndef LANSONG_ALIBABA_DETAIL_HOST
#define LANSONG_ALIBABA_DETAIL_HOST "detail.1688.com"
#endif
// On addresses of this domain the brand, model and sales combination columns stay empty and the
// seller nick is kept as the page writes it.
#ifndef LANSONG_ALIBABA_DOMAIN
#define LANSONG_ALIBABA_DOMAIN "1688.com"
#endif
bool isAlibabaAddress(const Text& address);
// An item line whose record goes into the data package.
bool isExportableAddress(const Text& address);

// --- record columns ----------------------------------------------------------------------------

// A column's entries joined with the last one first, as the record holds its lists: collected in
// page order and joined once, since putting each in front of the text so far would copy it again
// for every entry.
Text newestFirst(const TextList& entries);

// --- page titles ------------------------------------------------------------------------------

#ifndef LANSONG_TMALL_TITLE_SUFFIX
#define LANSONG_TMALL_TITLE_SUFFIX "-tmall.com天猫"
#endif
// The title without the sites' marks ("-淘宝网", Tmall's suffix, "...", "-").
Text titleWithoutSiteMarks(const Text& title);

// --- picture addresses ------------------------------------------------------------------------

// Thumbnail endings of gallery pictures; "_310x310.jpg" stands twice on purpose: the second
// pass catches an occurrence that removing a later entry joins together.
const std::vector<Text>& thumbnailSuffixes();
const std::vector<Text>& styleSheetSuffixes();

}  // namespace lansong
