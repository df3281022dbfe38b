// Small conversions that turn the forms found on item pages and in data package files
// (numeric character references, percent escapes, UTF-8, UTF-16, UCS-2) into GBK.
// A character without a GBK form becomes a question mark, except in ucs2ToGbk (all or nothing).
#pragma once

#include <vector>

#include "foundation/bytes.h"
#include "foundation/clock.h"
#include "foundation/text.h"

namespace lansong {

// year-month-day hour:minute:second, no padding (2014-3-5 8:7:9).
Text timestampText(const DateTime& t);
// A run of decimal references ("&#20320;&#22909;") as GBK; empty when there is no "&#".
Text decodeNumericEntities(const Text& text);
// Percent escapes decoded byte by byte; "+" stays; the result ends before a decoded zero byte.
Text percentDecode(const Text& text);
Text utf8ToGbk(const Bytes& utf8);
// UTF-16 little-endian, up to the first zero unit.
Text utf16ToGbk(const Bytes& utf16);
// Big-endian until a byte-order mark says otherwise; empty Bytes when any part fails.
Bytes ucs2ToGbk(const Bytes& ucs2);

// The same reading, character by character: what converts is kept, and a zero character, one
// without a GBK form (a lone surrogate among them) or a last odd byte is left out, its line
// (1-based, counted by LF) named.
struct Ucs2Reading {
    Text gbk;
    std::vector<int> damagedLines;  // ascending, each once
};
Ucs2Reading readUcs2AsGbk(const Bytes& ucs2);

}  // namespace lansong
