// What the sections of one item page share, for one run of the worker.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/text.h"
#include "sites/page_plan.h"

namespace lansong {

class ItemPlan;

struct ItemPageState {
    // The address the page is of: the line's, or that a saved page was saved from (empty when
    // it names none).
    Text pageAddress;
    // A saved page's own text and what its file said it is written in, in place of a fetch.
    std::optional<Text> savedPage;
    std::string savedContentType;
    bool savedWithoutScripts = false;
    Text itemId;
    Text itemFolderName;  // empty unless sorted saving was on at the item's start
    Text pageTitle;
    Text pageText;  // the page as its shape left it (the classic one: every ")" a double quote)
    // What the page names, as its shape read it.
    PagePlan page;
    Text jobFolder;  // each folder path ends in a backslash
    Text itemFolder;
    Text packageFolder;
    Text mainFolder;
    Text descFolder;
    Text otherFolder;
    int newDownloadCount = 0;
    Text descriptionText;
    // What was foreseen to be fetched ahead for the item's sections; none when nothing was.
    std::shared_ptr<ItemPlan> ahead;

    bool sortedSaving() const { return !itemFolderName.empty(); }
};

}  // namespace lansong
