// Lines to come, foreseen before a line runs and handed over to the look-ahead, so that what they
// will certainly fetch is fetched while the lines before them run: an item's page and, through
// its plan, what the page names and the pictures its sections will save; a direct line's picture.
// A line is foreseen once, when it first comes within the window: at most kItemsAhead item lines
// and kLinesAhead lines past the line in hand (a window of lines alone is filled again once half of
// it has run).
//
// Where what a line before it writes may change what a line saves (the same item twice, a folder
// named by the clock, pictures saved straight into the job folder, what a continued job saved
// before, options that may change before its line starts), an item's pictures wait until its
// line is in hand, and a direct line is not foreseen until the lines that may write its name are
// over.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "foundation/text.h"
#include "harvest/item_plan.h"
#include "jobs/line_context.h"
#include "jobs/line_kinds.h"
#include "sites/site_rules.h"

namespace lansong {

class LinesAhead {
public:
    static constexpr int kItemsAhead = 3;
    static constexpr int kLinesAhead = 64;

    // Before the context's line runs: its cursor, options and clock name are set.
    void foresee(const LineContext& context);
    // The plan made for `line`, or none.
    std::shared_ptr<ItemPlan> planOf(int line) const;

private:
    LineKind kindOf(const DownloadJob& job, int line);

    int foreseen_ = 0;            // the last line foreseen
    bool foreseenWhole_ = false;  // the last look reached the window's end (no line held it back)
    std::vector<LineKind> kinds_;
    std::map<int, std::shared_ptr<ItemPlan>> plans_;
    // The names of the direct lines foreseen and not yet run, folded to lower case, and the line
    // of each: a line that has run has its file on disk, or a later line of its name fetches it
    // as a one-at-a-time run would.
    std::set<Text> directNames_;
    std::deque<std::pair<int, Text>> directNameLines_;
};

}  // namespace lansong
