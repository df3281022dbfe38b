// What the sections of one item page share, for one run of the worker.
#pragma once

#include <memory>

#include "foundation/text.h"
#include "harvest/picture_rules.h"

namespace lansong {

class ItemPlan;

struct ItemPageState {
    Text itemId;
    Text itemFolderName;  // empty unless sorted saving was on at the item's start
    Text pageText;        // the page with every ")" made a double quote
    Text pageTitle;
    // The page's addresses that the main section or the item test look at.
    TextList pageMatches;
    // The page's addresses as sent, before the ")" replacement, that name a style sheet, by
    // their number among all (read by the head, so that the page is not made again from its
    // body for them).
    NumberedMatches sheetMatches;
    Text jobFolder;  // each folder path ends in a backslash
    Text itemFolder;
    Text packageFolder;
    Text mainFolder;
    Text descFolder;
    Text otherFolder;
    int newDownloadCount = 0;
    Text descriptionText;
    // What was told to be fetched ahead for the item's sections; none when nothing was.
    std::shared_ptr<ItemPlan> plan;

    bool sortedSaving() const { return !itemFolderName.empty(); }
};

}  // namespace lansong
