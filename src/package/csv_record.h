// One data package record as CSV. Values are kept apart until the record is written, so no
// value can move a column or end a quoted one early, whatever bytes it holds.
#pragma once

#include <vector>

#include "foundation/text.h"

namespace lansong {

struct RecordValue {
    Text value;
    bool quoted = false;  // the column is always written in double quotes
};

using RecordValues = std::vector<RecordValue>;

// Whether a bare value has to be quoted to stay one CSV field: it holds a comma, a double
// quote, CR or LF.
bool needsQuoting(const Text& value);

// The values joined by ",", without a line end. A quoted column, or a bare value that needs
// quoting, is enclosed in double quotes with its own double quotes doubled; any other bare
// value is written as it is. Works on bytes, so a malformed character can't hide a quote.
Text csvRecord(const RecordValues& values);

}  // namespace lansong
