// A page a browser saved, as a job's line: an HTML file ("Save as … HTML only", or the page's
// document after its scripts ran) or an MHTML file (the page and what it loaded, in one file).
// It is read as the page of the address it was saved from.
#pragma once

#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/text.h"

namespace lansong {

// A document the saved file holds besides the page (an MHTML part), by its address.
struct SavedDocument {
    Text address;
    Bytes body;
    std::string contentType;
};

struct SavedPage {
    Text page;                // the page's bytes (as Text: made Text in its set by the head)
    std::string contentType;  // what the file says the page is written in
    // Where it was saved from: the browser's "saved from url" mark, MHTML's
    // Snapshot-Content-Location, or the page's canonical link; empty when it names none.
    Text address;
    std::vector<SavedDocument> documents;
    // The browser left the page's scripts out (its MHTML does): the data a page keeps in them
    // (the item's, today) is not in the file.
    bool withoutScripts = false;
};

SavedPage readSavedPage(const Bytes& file);

}  // namespace lansong
