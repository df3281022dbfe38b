// Numbers written as Text and read from Text, the way the logic (and the data package) needs them.
#pragma once

#include "foundation/text.h"

namespace lansong {

// Plain decimal: optional minus sign, digits, no leading zeros.
Text textOfInt(int value);
// %.13g, with an exponent of at least three digits (1e15 gives 1e+015).
Text textOfDouble(double value);
// Full-width folding, then the longest numeric prefix; 0 when there is none.
double numberOfText(const Text& text);
// Full-width folding, then the C integer conversion; 0 when there are no digits.
int intOfText(const Text& text);
// The largest integer not above the value, after rounding away a fraction within 1e-12 of 1.
int floorToInt(double value);
// fmod: the remainder with the sign of a.
double remainderOf(double a, double b);

// Full-width ASCII forms, the full-width space, A1 AB and A1 EE/EF become their ASCII bytes.
Text foldFullWidth(const Text& text);

}  // namespace lansong
