// How picture addresses are found in a text and turned into addresses and file names.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "jobs/site_rules.h"

namespace lansong {

// From "http" to the nearest following double quote, both included.
const Text& addressPattern();
// From "http://" to the nearest following ")", both included.
const Text& styleSheetPattern();

TextList harvestMatches(const Text& text, const Text& pattern);

// The matches that a section takes, each with its number among all the matches, and how many
// there were: a page of many links holds no copy of the others.
struct NumberedMatches {
    int count = 0;
    std::vector<std::pair<int, Text>> taken;  // numbered from 1
};
NumberedMatches harvestMatchesTaken(const Text& text, const Text& pattern,
                                    const std::function<bool(const Text& match)>& takes);

// Every ")", then every "'", then every double quote removed.
Text cleanAddress(const Text& match);
// Each suffix removed wherever it stands whole, one suffix after the other in list order.
Text stripSuffixes(const Text& address, const std::vector<Text>& suffixes);

bool isPictureAddress(const Text& address);
// ".jpg", else ".gif", else ".png", by what the address contains.
Text pictureExtension(const Text& address);

}  // namespace lansong
