// How picture addresses are found in a text and turned into addresses and file names.
#pragma once

#include <functional>
#include <vector>

#include "foundation/text.h"
#include "sites/page_plan.h"
#include "sites/site_rules.h"

namespace lansong {

// From "http" to the nearest following double quote, both included.
const Text& addressPattern();
// From "http://" to the nearest following ")", both included.
const Text& styleSheetPattern();

TextList harvestMatches(const Text& text, const Text& pattern);
// The same matches handed to `take` one at a time: a page of a million links holds no list of
// them.
void forEachMatch(const Text& text, const Text& pattern,
                  const std::function<void(const Text& match)>& take);

// Every ")", then every "'", then every double quote removed.
Text cleanAddress(const Text& match);
// Each suffix removed wherever it stands whole, one suffix after the other in list order.
Text stripSuffixes(const Text& address, const std::vector<Text>& suffixes);

bool isPictureAddress(const Text& address);
// ".jpg", else ".gif", else ".png", by what the address contains.
Text pictureExtension(const Text& address);

// The pictures a style sheet names by plain "http://" addresses, in order; the test and the
// extension look at each match as it stands, quotes and all. Every shape reads its style sheets
// so.
std::vector<PlannedPicture> styleSheetPictures(const Text& styleSheet);
// A style sheet's address from a page's match, without the thumbnail endings of sheets.
Text styleSheetAddress(const Text& match);
// The style sheets the page (as sent) links to by "http" addresses, into the plan.
void readStyleSheets(const Text& page, PagePlan& plan);

}  // namespace lansong
