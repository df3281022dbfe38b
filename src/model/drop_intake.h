// Files dropped onto itemUrlBox: a ".txt" file's lines replace the input, a ".csv" data package
// is added as one more line. The view builds the drop text and hands it over.
#pragma once

#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "model/main_window_model.h"

namespace lansong {

// The keyboard focus of itemUrlBox, as the view knows it.
class ItemBoxFocus {
public:
    virtual ~ItemBoxFocus() = default;
    virtual bool itemBoxHasFocus() const = 0;
    // Moves the focus to the box; the rules of the got-focus handler are run by the caller.
    virtual void focusItemBox() = 0;
};

// The status line's text for a dropped list file that can't be read.
Text unreadableDropMessage(const Text& path, ReadFailure failure);

// One path stands alone; several are each followed by CR LF, so that no suffix test passes.
Text dropTextOf(const std::vector<Text>& paths);

// Gives the box the focus; when it did not have it, the got-focus handler runs now.
void giveItemBoxFocus(MainWindowModel& model, ItemBoxFocus& focus);

// The job folder of a drop that is one folder holding a job's record; empty for any other drop.
// Such a drop continues that job rather than adding to the input.
Text droppedJobFolder(const std::vector<Text>& paths);

// Text or links dragged from a browser or an editor: each of their non-empty lines (any line
// end, spaces around it trimmed) goes to the end of the box on a line of its own, as a paste of
// them would, the placeholder going first. Nothing but blank lines changes nothing.
void takeDroppedText(MainWindowModel& model, ItemBoxFocus& focus, const Text& text);

// A ".csv" file, or one or more pages a browser saved (".html", ".htm", ".mhtml", ".mht"), are
// added as lines; other kinds change nothing. A ".txt" file that
// can't be read leaves the box as it is and says why on the status line.
void takeDroppedFiles(MainWindowModel& model, ItemBoxFocus& focus, const Text& dropText);

}  // namespace lansong
