// What an item page names, as its page shape reads it: what the item downloads, in the order its
// sections take it, and what its data package record holds. A shape only reads text; the item's
// worker (harvest/) fetches, names, counts and writes what the plan says, and the look-ahead
// reads the same plan to fetch it early.
#pragma once

#include <functional>
#include <vector>

#include "foundation/text.h"

namespace lansong {

class PageShape;

// A picture to save. Under sorted saving it is named by its place among its section's downloads
// (numbered or lettered, with `extension`) unless it has a name of its own; without sorted
// saving, by the last segment of its address.
struct PlannedPicture {
    Text address;     // fetched, and listed in the log, as it stands
    Text extension;   // of a numbered or lettered name (".jpg")
    Text sortedName;  // a name of its own under sorted saving (a property value's); empty: none
};

// How a description's pictures are lettered under sorted saving: a letter per ten pictures,
// then a digit counted from the pictures met (A0 … A9, B0 …) or from the downloads made
// (A1 … A10, B1 …).
enum class DescriptionNaming { byPicture, byDownload };

// One description document of the page, tried in the order the plan lists them.
struct DescriptionPlan {
    // The page names this source: it runs, even when it names no address to fetch.
    bool runs = false;
    // The document's addresses; the first that answers is read. None: nothing is fetched.
    TextList addresses;
    DescriptionNaming naming = DescriptionNaming::byPicture;
    // An offline description saved before ("详情.html") is carried on in place of this one.
    bool carriesSavedPage = false;
    int progressBeforePictures = 0;  // 0: the bar is not moved there
    int progressAfter = 0;           // 0: not moved
    int reading = 0;                 // which of its shape's ways the document is read (the shape's)
};

// A description document as read: what the offline description and the package keep, and its
// pictures in document order.
struct DescriptionDocument {
    Text text;
    std::vector<PlannedPicture> pictures;
    // Each picture's address as `text` writes it, where it is replaced by the saved file's.
    TextList written;
};

// A style sheet the page links to: its number among the page's addresses (the progress bar rises
// by it) and its address.
struct PlannedStyleSheet {
    int match = 0;
    Text address;
};

// The pictures of a data package record, as they are stored beside it (".tbi" files).
struct RecordPicture {
    Text address;     // fetched
    Text nameSource;  // its ".tbi" name is the digest of this text's last segment
    Text value;       // a property picture's property value ("1627207:28320"); empty for a main one
};

// What a data package record takes from the page; the record's other columns are fixed.
struct RecordFields {
    bool exports = true;            // the page gives a record at all
    bool exportsForAddress = true;  // and its line's address does too
    Text title;                     // cleaned of the sites' marks
    bool namesCategory = false;
    Text category;  // column 2, when namesCategory
    Text shop;      // column 3, when namesCategory
    Text location;  // where the item ships from, as written
    // A script to fetch for the location instead (empty: none), and how its text gives it.
    Text locationScript;
    std::function<Text(const Text& script)> locationInScript;
    Text price;
    bool listsProperties = false;  // the page has a property list (its status is shown)
    Text propertyValues;           // "pid:vid;" entries, as the column holds them
    Text propertyAliases;          // "pid:vid:name;" entries, as the column holds them
    std::vector<RecordPicture> propertyPictures;  // in page order
    std::vector<RecordPicture> mainPictures;      // in page order
    Text salesCombinations;
    Text inputValues;
    Text model;
    Text sellerNick;
    Text subtitle;
    // The item's number from its data, for a line whose address gave none; empty for none.
    Text numId;
};

struct PagePlan {
    const PageShape* shape = nullptr;  // the shape that read it
    // The item's number as the page's data gives it; empty when it names none (the line's "id="
    // names the item first).
    Text itemNumber;
    bool titled = false;  // the page has a title: the item folder is named after it
    Text title;           // as the page writes it, before it is cleaned
    // Something in the page looks like an item: a title that is not blank, or a picture address.
    // A page without either is a login or verification wall.
    bool looksLikeItem = false;

    std::vector<PlannedPicture> mainPictures;      // numbered
    std::vector<PlannedPicture> propertyPictures;  // each by a name of its own
    TextList videos;                               // the item's videos, in order
    std::vector<DescriptionPlan> descriptions;     // in the order they run
    int pageAddresses = 0;                         // the page's addresses that may be style sheets
    std::vector<PlannedStyleSheet> styleSheets;    // those that are
    RecordFields record;                           // read only when a record is wanted

    // Whether the page names anything an item downloads, whatever the options.
    bool namesDownloads() const;
};

}  // namespace lansong
